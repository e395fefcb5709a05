#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hosting
{
/** Loads the plug-in in a built binary as a host would: a ".vst3" bundle through the VST3
    format, or an LV2 bundle folder through the LV2 format. Returns null and fills error
    when nothing could be loaded. Must run on the message thread. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& binary,
                                                        double sampleRate,
                                                        int blockSize,
                                                        juce::String& error);

/** A parameter the plug-in format's wrapper adds to ours: the VST3 wrapper's bypass, program
    list and MIDI-controller parameters. */
bool isAddedByWrapper (const juce::AudioProcessorParameter& parameter);

/** One line per bus: "input|output <index>: <name> (<channels> channels)". */
juce::StringArray describeBuses (const juce::AudioProcessor& processor);
} // namespace hosting
