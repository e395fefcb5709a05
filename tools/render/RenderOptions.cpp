#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

bool parseWholeNumber (const juce::String& text, int& result)
{
    double value = 0.0;

    if (! parseStrictNumber (text, value) || value != std::floor (value) || std::abs (value) > 1.0e9)
        return false;

    result = static_cast<int> (value);
    return true;
}

/** Walks the argument list; options with a value accept "--name VALUE" and "--name=VALUE". */
class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& argumentsToRead) : arguments (argumentsToRead) {}

    bool hasMore() const { return index < arguments.size(); }

    juce::String next()
    {
        auto argument = arguments[index++];
        inlineValue.reset();

        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
        }

        return argument;
    }

    bool hadInlineValue() const { return inlineValue.has_value(); }

    bool takeValue (const juce::String& option, juce::String& value, juce::String& error)
    {
        if (inlineValue.has_value())
        {
            value = *inlineValue;
            inlineValue.reset();
            return true;
        }

        if (! hasMore())
        {
            error = option + " needs a value";
            return false;
        }

        value = arguments[index++];
        return true;
    }

private:
    const juce::StringArray& arguments;
    int index = 0;
    std::optional<juce::String> inlineValue;
};

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool parseSetting (const juce::String& text, ParameterSetting& setting, juce::String& error)
{
    if (! text.containsChar ('='))
    {
        error = "--set expects ID=VALUE, got \"" + text + "\"";
        return false;
    }

    setting.id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();

    if (setting.id.isEmpty())
    {
        error = "--set expects ID=VALUE, got \"" + text + "\"";
        return false;
    }

    if (! parseStrictNumber (valueText, setting.value))
    {
        error = "value of " + setting.id + " is not a number: \"" + valueText + "\"";
        return false;
    }

    return true;
}

bool parseOption (const juce::String& option, ArgumentReader& reader, RenderOptions& options, juce::String& error)
{
    const auto flag = [&] (bool& target)
    {
        if (reader.hadInlineValue())
        {
            error = option + " takes no value";
            return false;
        }

        target = true;
        return true;
    };

    if (option == "--float")  return flag (options.floatOutput);
    if (option == "--force")  return flag (options.overwrite);
    if (option == "--quiet")  return flag (options.quiet);
    if (option == "--demo")   return flag (options.demo);
    if (option == "--list-presets") return flag (options.listPresets);

    juce::String value;

    if (option == "--preset" || option == "--state" || option == "--set"
        || option == "--rate" || option == "--block" || option == "--tail" || option == "--max-length")
    {
        if (! reader.takeValue (option, value, error))
            return false;
    }
    else
    {
        error = "unknown option " + option;
        return false;
    }

    if (option == "--preset" || option == "--state")
    {
        if (value.isEmpty())
        {
            error = option + " needs a file name";
            return false;
        }

        (option == "--preset" ? options.presetFile : options.stateFile) = fileFromArgument (value);

        if (option == "--preset")
            options.presetName = value;

        return true;
    }

    if (option == "--set")
    {
        ParameterSetting setting;

        if (! parseSetting (value, setting, error))
            return false;

        options.settings.add (setting);
        return true;
    }

    if (option == "--rate")
    {
        int rate = 0;

        if (! parseWholeNumber (value, rate) || rate < RenderOptions::minSampleRate || rate > RenderOptions::maxSampleRate)
        {
            error = "--rate must be a whole number of Hz from 8000 to 384000, got \"" + value + "\"";
            return false;
        }

        options.sampleRate = rate;
        return true;
    }

    if (option == "--block")
    {
        if (! parseWholeNumber (value, options.blockSize) || options.blockSize < 1 || options.blockSize > RenderOptions::maxBlockSize)
        {
            error = "--block must be a whole number of samples from 1 to 8192, got \"" + value + "\"";
            return false;
        }

        return true;
    }

    if (option == "--max-length")
    {
        if (! parseStrictNumber (value, options.maxLengthSeconds) || options.maxLengthSeconds <= 0.0
            || options.maxLengthSeconds > RenderOptions::maxMaxLengthSeconds)
        {
            error = "--max-length must be a number of seconds above 0, at most 604800, got \"" + value + "\"";
            return false;
        }

        return true;
    }

    // --tail
    if (! parseStrictNumber (value, options.tailSeconds) || options.tailSeconds < 0.0 || options.tailSeconds > RenderOptions::maxTailSeconds)
    {
        error = "--tail must be a number of seconds from 0 to 600, got \"" + value + "\"";
        return false;
    }

    options.tailUntilSilent = false;
    return true;
}

bool placeFiles (const juce::StringArray& positional, RenderOptions& options, juce::String& error)
{
    const auto expected = options.demo ? 1 : 2;

    if (positional.size() < expected)
    {
        error = positional.isEmpty() ? (options.demo ? "missing output file" : "missing input and output files")
                                     : (options.demo ? "missing output file" : "missing output file (or use --demo instead of an input file)");
        return false;
    }

    if (positional.size() > expected)
    {
        error = options.demo ? "--demo takes no input file, only OUTPUT.wav"
                             : "too many file names: \"" + positional[expected] + "\"";
        return false;
    }

    for (const auto& name : positional)
    {
        if (name.isEmpty())
        {
            error = "empty file name";
            return false;
        }
    }

    if (! options.demo)
        options.inputFile = fileFromArgument (positional[0]);

    options.outputFile = fileFromArgument (positional[expected - 1]);
    return true;
}
} // namespace

//==============================================================================
bool parseStrictNumber (const juce::String& text, double& result)
{
    const auto* p = text.toRawUTF8();
    const auto* start = p;

    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;

    while (isDigit (*p)) { ++p; ++digits; }

    if (*p == '.')
    {
        ++p;
        while (isDigit (*p)) { ++p; ++digits; }
    }

    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (! isDigit (*p))
            return false;

        while (isDigit (*p))
            ++p;
    }

    if (*p != 0)
        return false;

    // The text is plain ASCII decimal by now, so strtod reads all of it.
    const auto value = std::strtod (start, nullptr);

    if (! std::isfinite (value))
        return false;

    result = value;
    return true;
}

RenderOptions parseRenderOptions (const juce::StringArray& arguments, juce::String& error)
{
    error.clear();

    if (arguments.isEmpty())
    {
        error = "missing arguments (see --help)";
        return {};
    }

    RenderOptions options;
    juce::StringArray positional;
    ArgumentReader reader (arguments);
    bool optionsEnded = false;

    while (reader.hasMore())
    {
        const auto argument = reader.next();

        if (! optionsEnded && (argument == "--help" || argument == "-h"))
        {
            RenderOptions help;
            help.showHelp = true;
            return help;
        }

        if (! optionsEnded && argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        if (! optionsEnded && argument.startsWith ("-") && argument.length() > 1)
        {
            if (! parseOption (argument, reader, options, error))
                return {};

            continue;
        }

        positional.add (argument);
    }

    if (options.presetFile != juce::File() && options.stateFile != juce::File())
    {
        error = "--preset and --state cannot be used together";
        return {};
    }

    if (options.listPresets)
    {
        if (! positional.isEmpty())
        {
            error = "--list-presets takes no file names";
            return {};
        }

        return options;
    }

    if (! placeFiles (positional, options, error))
        return {};

    return options;
}

juce::String renderUsage()
{
    return "Usage: tarnowick-render [options] (INPUT.mid | --demo) OUTPUT.wav\n"
           "       tarnowick-render --list-presets\n"
           "\n"
           "Plays a standard MIDI file (all tracks, tempo map honoured) through the Tarnowick\n"
           "instrument and writes a stereo WAV file, then prints its peak, RMS and true-peak\n"
           "levels and its integrated loudness (EBU R128).\n"
           "\n"
           "Options:\n"
           "  --preset PRESET     load a preset: a preset file, or the name of a preset in the\n"
           "                      library (see --list-presets)\n"
           "  --state FILE        load a host state block, as a host would\n"
           "                      (--preset and --state are mutually exclusive)\n"
           "  --set ID=VALUE      set a parameter to a plain value, after --preset/--state;\n"
           "                      repeatable (ids as in the parameter table, e.g. volume2=-4)\n"
           "  --rate HZ           sample rate, 8000..384000 (default 48000)\n"
           "  --block SAMPLES     processing block size, 1..8192 (default 512)\n"
           "  --tail SECONDS      time rendered after the last MIDI event, 0..600; without it\n"
           "                      the render goes on until the sound has stayed below -90 dBFS\n"
           "                      for 0.5 s, at most 30 s after the last event\n"
           "  --max-length SECONDS\n"
           "                      refuse renders longer than this, before writing anything\n"
           "                      (default 3600, one hour; at most 604800)\n"
           "  --float             write 32-bit float samples (default 24-bit integer)\n"
           "  --force             overwrite OUTPUT.wav if it exists\n"
           "  --quiet             print nothing but errors (no progress bar, no summary)\n"
           "  --demo              play a built-in chord progression instead of INPUT.mid\n"
           "  --list-presets      list the preset library (name, type, author) and exit\n"
           "  --help              show this text\n"
           "\n"
           "A progress bar appears on stderr when it is a terminal and the render is longer\n"
           "than 2 s of audio. The summary goes to stdout. OUTPUT.wav appears only when it is\n"
           "complete.\n"
           "\n"
           "OUTPUT.wav must be a new path or a regular file; devices, pipes and the input\n"
           "files are refused, --force or not.\n"
           "\n"
           "Exit status: 0 done, 1 a file could not be read or written (or is damaged, or\n"
           "holds no usable state, or the render is too long), 2 bad arguments\n"
           "(unknown option, bad number, unknown parameter id, value out of range).\n";
}
