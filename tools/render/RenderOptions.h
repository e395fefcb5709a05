#pragma once

#include <juce_core/juce_core.h>

/** Exit codes of tarnowick-render. */
namespace renderExit
{
inline constexpr int ok = 0;
inline constexpr int failed = 1;        // input, output or state files
inline constexpr int badArguments = 2;  // options, parameter ids and values
} // namespace renderExit

/** One "--set ID=VALUE": the value is already known to be a finite number. */
struct ParameterSetting
{
    juce::String id;
    double value = 0.0;
};

/** What the command line asks for, checked for form and ranges but not yet against files. */
struct RenderOptions
{
    bool showHelp = false;

    juce::File presetFile;   // --preset as a file, or none
    juce::String presetName; // --preset as given: a file, or a preset name of the library
    bool listPresets = false;
    juce::File stateFile;    // --state, or none
    juce::Array<ParameterSetting> settings;

    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.0;
    bool tailUntilSilent = true; // until --tail gives a fixed time
    double maxLengthSeconds = 3600.0; // --max-length: longer renders are refused before writing
    bool floatOutput = false;
    bool overwrite = false;
    bool quiet = false;

    bool demo = false;
    juce::File inputFile;    // none with --demo
    juce::File outputFile;

    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;
    static constexpr int maxBlockSize = 8192;
    static constexpr double maxTailSeconds = 600.0;
    static constexpr double maxMaxLengthSeconds = 7.0 * 24.0 * 3600.0;
};

/** Parses the arguments that follow the program name. Relative paths are taken from the
    current working folder. On failure returns default options and sets error to a one-line
    message; error is empty on success. */
RenderOptions parseRenderOptions (const juce::StringArray& arguments, juce::String& error);

/** The text that --help prints. */
juce::String renderUsage();

/** Reads a whole decimal number such as "-3", "0.25" or "1e-3"; rejects anything else,
    including hex, "inf", "nan" and trailing characters. */
bool parseStrictNumber (const juce::String& text, double& result);
