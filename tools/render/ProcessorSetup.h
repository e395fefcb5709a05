#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PlainSynthAudioProcessor;

/** A state block is a few kilobytes of XML. */
inline constexpr size_t maximumStateFileBytes = 16 * 1024 * 1024;

/** Loads a preset through the processor's preset manager, as the browser would: argument is a
    preset file (its path resolved to file) or the name of a preset in the library, letter case
    ignored. A file from outside the library is loaded like a restored state, so the library
    stays as it is. Returns false with a one-line error when neither is found, or the file is
    not XML or holds no PARAM entries. */
bool loadPreset (PlainSynthAudioProcessor& processor, const juce::String& argument, const juce::File& file, juce::String& error);

/** One line per library preset: name, type and author, tab-separated, in library order, each
    text through escapeForTerminal. */
juce::StringArray listPresets (PlainSynthAudioProcessor& processor);

/** The text with nothing a terminal would take as a command: a backslash, tab, line feed or
    carriage return becomes \\, \t, \n or \r, any other C0 control character or DEL \xNN,
    and a C1 control character (U+0080 to U+009F) \u{NN}, in hexadecimal. */
juce::String escapeForTerminal (const juce::String& text);

/** Hands the bytes of a file to setStateInformation, as a host restoring a session would.
    Returns false with a one-line error when the file is not a regular file of at most
    maximumStateFileBytes, or holds no state the processor could use. */
bool loadStateFile (juce::AudioProcessor& processor, const juce::File& file, juce::String& error);

/** Sets every parameter named by a setting to its plain value, in order. Checks all of them
    before changing any: an unknown id or a value outside the parameter's range fails with a
    one-line error and leaves the parameters as they were. A value between the steps of a
    stepped parameter snaps to the nearest step; notes, when given, gets a line about it. */
bool applyParameterSettings (juce::AudioProcessorValueTreeState& parameters,
                             const juce::Array<ParameterSetting>& settings,
                             juce::String& error,
                             juce::StringArray* notes = nullptr);
