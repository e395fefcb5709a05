/*
 * Makes the processor for the framework's wrapper and keeps it per thread, for
 * lastProcessorMadeOnThisThread to hand on.
 */
#include "PluginEntry.h"

#include "../engine/PlainSynthAudioProcessor.h"

namespace
{
thread_local PlainSynthAudioProcessor* lastMade = nullptr;
} // namespace

PlainSynthAudioProcessor* lastProcessorMadeOnThisThread() noexcept
{
    return lastMade;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    lastMade = new PlainSynthAudioProcessor();
    return lastMade;
}
