#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace validate
{
/** The plug-in's own state block inside what a hosted instance hands its host: the VST3
    component stream without the wrapper's trailer, the LV2 state string's embedded block,
    or, for an instance that is not hosted through a format, its state as it is. */
juce::MemoryBlock ownState (juce::AudioProcessor& processor);

/** Restores a block that ownState returned, from whichever format, into this instance.
    Returns false when the instance's format keeps its state in a way this cannot wrap. */
bool restoreOwnState (juce::AudioProcessor& processor, const juce::MemoryBlock& state);
} // namespace validate
