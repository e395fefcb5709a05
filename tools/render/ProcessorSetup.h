#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Loads a preset file into a parameter tree: an XML root holding PARAM children with id and
    value attributes, the tree's own format. Parameters the file does not name keep their
    values. Returns false with a one-line error when the file is missing, not XML or holds no
    PARAM entries. */
bool loadPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file, juce::String& error);

/** Hands the bytes of a file to setStateInformation, as a host restoring a session would.
    Returns false only when the file cannot be read; what the processor makes of the bytes
    is up to it. */
bool loadStateFile (juce::AudioProcessor& processor, const juce::File& file, juce::String& error);

/** Sets every parameter named by a setting to its plain value, in order. Checks all of them
    before changing any: an unknown id or a value outside the parameter's range fails with a
    one-line error and leaves the parameters as they were. A value between the steps of a
    stepped parameter snaps to the nearest step; notes, when given, gets a line about it. */
bool applyParameterSettings (juce::AudioProcessorValueTreeState& parameters,
                             const juce::Array<ParameterSetting>& settings,
                             juce::String& error,
                             juce::StringArray* notes = nullptr);
