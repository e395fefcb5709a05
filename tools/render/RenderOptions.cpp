/*
 * Turns command-line words into RenderOptions in two stages: CLI11 reads them into the plain
 * strings and flags of Arguments, with each option's value checked by a validator, then toOptions
 * converts the checked strings. parseRenderOptions applies the rules between options afterwards:
 * preset versus state, list versus files, and how many file names are given. Every number is read
 * by parseStrictNumber, so the validators and the conversion accept exactly the same texts. The
 * same command-line description also builds the help text for renderUsage.
 */
#include "RenderOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>

namespace
{
// ASCII digits only, independent of locale.
bool isDigit (char c) { return c >= '0' && c <= '9'; }

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// A relative path is taken from the current working directory.
juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (fromUtf8 (path));
}

bool parseWholeNumber (const std::string& text, int& result)
{
    double value = 0.0;

    // Example: "48000" and "4.8e4" both give 48000; "48000.5" is refused as not whole; the 1e9
    // bound keeps the int conversion in range.
    if (! parseStrictNumber (fromUtf8 (text), value) || value != std::floor (value) || std::abs (value) > 1.0e9)
        return false;

    result = static_cast<int> (value);
    return true;
}

bool parseSetting (const std::string& text, ParameterSetting& setting, std::string& error)
{
    const auto whole = fromUtf8 (text);
    // Splits at the first '=' and trims both sides, so " volume2 = -4 " gives id "volume2" and
    // value -4, while "a=b=c" leaves "b=c", which fails as a number.
    setting.id = whole.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = whole.fromFirstOccurrenceOf ("=", false, false).trim();

    // Without '=' the whole text lands in id and the value is empty, so the presence of '=' is
    // tested explicitly.
    if (! whole.containsChar ('=') || setting.id.isEmpty())
    {
        error = "expects ID=VALUE, got \"" + text + "\"";
        return false;
    }

    if (! parseStrictNumber (valueText, setting.value))
    {
        error = "value of " + setting.id.toStdString() + " is not a number: \"" + valueText.toStdString() + "\"";
        return false;
    }

    return true;
}

/** A check of an option's value; its message follows the option's name: "--rate: must be ...". */
CLI::Validator check (std::function<std::string (const std::string&)> test)
{
    // A CLI11 validator accepts on an empty string and otherwise shows the returned message; the
    // test only reads the value.
    return CLI::Validator ([test = std::move (test)] (std::string& value) { return test (value); }, "");
}

CLI::Validator wholeNumberIn (int lowest, int highest, const std::string& unit)
{
    return check ([=] (const std::string& value)
                  {
                      int number = 0;

                      // Example: with bounds 1 to 8192, "0" and "8192.5" both get the message.
                      if (parseWholeNumber (value, number) && number >= lowest && number <= highest)
                          return std::string();

                      return "must be a whole number of " + unit + " from " + std::to_string (lowest) + " to "
                             + std::to_string (highest) + ", got \"" + value + "\"";
                  });
}

CLI::Validator secondsIn (double lowest, bool lowestAllowed, double highest, const std::string& range)
{
    return check ([=] (const std::string& value)
                  {
                      double seconds = 0.0;

                      // lowestAllowed makes the lower bound inclusive: --tail accepts 0,
                      // --max-length refuses it.
                      if (parseStrictNumber (fromUtf8 (value), seconds) && (seconds > lowest || (lowestAllowed && seconds == lowest))
                          && seconds <= highest)
                          return std::string();

                      return "must be a number of seconds " + range + ", got \"" + value + "\"";
                  });
}

// Catches an explicitly empty value such as --preset=.
const CLI::Validator notEmpty = check ([] (const std::string& value)
                                       { return value.empty() ? std::string ("needs a file name") : std::string(); });

// Runs parseSetting only for its message; toOptions parses the same text again to keep the result.
const CLI::Validator parameterSetting = check ([] (const std::string& value)
                                               {
                                                   ParameterSetting setting;
                                                   std::string error;
                                                   parseSetting (value, setting, error);
                                                   return error;
                                               });

/** Puts the two usage lines and what the program does before the generated option list. */
class UsageFirst : public CLI::Formatter
{
public:
    // Left empty because make_usage already prints the description after the usage lines.
    std::string make_description (const CLI::App*) const override { return {}; }

    std::string make_usage (const CLI::App* app, std::string) const override
    {
        return "Usage: tarnowick-render [options] (INPUT.mid | --demo) OUTPUT.wav\n"
               "       tarnowick-render --list-presets\n\n"
               + app->get_description() + "\n";
    }

    // The files are named in the usage lines.
    std::string make_positionals (const CLI::App*) const override { return {}; }
};

/** The strings as given, before they are checked together and turned into options. */
struct Arguments
{
    // Kept as strings until all of them have been validated; an empty string means the option was
    // not given.
    std::string preset, state, rate, block, tail, maxLength;
    std::vector<std::string> settings, files;
    bool floatOutput = false, overwrite = false, quiet = false, demo = false, listPresets = false;
};

std::unique_ptr<CLI::App> makeCommandLine (Arguments& arguments)
{
    auto app = std::make_unique<CLI::App> (
        "Plays a standard MIDI file (all tracks, tempo map honoured) through the\n"
        "Tarnowick instrument and writes a stereo WAV file, then prints its peak, RMS\n"
        "and true-peak levels and its integrated loudness (EBU R128).",
        "tarnowick-render");

    app->formatter (std::make_shared<UsageFirst>());
    app->get_formatter()->column_width (22);
    app->set_help_flag ("-h,--help", "show this text");
    // A repeated option takes its last value; a flag takes none ("--float=yes" is refused).
    app->option_defaults()->multi_option_policy (CLI::MultiOptionPolicy::TakeLast)->disable_flag_override();

    app->add_option ("--preset", arguments.preset,
                     "load a preset: a preset file, or the name of a preset\n"
                     "in the library (see --list-presets)")
        ->type_name ("PRESET")->check (notEmpty);
    app->add_option ("--state", arguments.state, "load a host state block, as a host would\n(not with --preset)")
        ->type_name ("FILE")->check (notEmpty);
    // Overrides the TakeLast default so every --set is kept, in order; no extra args means each
    // --set takes exactly one value.
    app->add_option ("--set", arguments.settings,
                     "set a parameter to a plain value, after --preset or\n"
                     "--state; repeatable (ids as in the parameter table,\n"
                     "e.g. volume2=-4)")
        ->type_name ("ID=VALUE")->allow_extra_args (false)->multi_option_policy (CLI::MultiOptionPolicy::TakeAll)->check (parameterSetting);
    // The bounds come from RenderOptions, cast to int for the whole-number check.
    app->add_option ("--rate", arguments.rate, "sample rate, 8000..384000 (default 48000)")
        ->type_name ("HZ")->check (wholeNumberIn (static_cast<int> (RenderOptions::minSampleRate), static_cast<int> (RenderOptions::maxSampleRate), "Hz"));
    app->add_option ("--block", arguments.block, "processing block size, 1..8192 (default 512)")
        ->type_name ("SAMPLES")->check (wholeNumberIn (1, RenderOptions::maxBlockSize, "samples"));
    app->add_option ("--tail", arguments.tail,
                     "time rendered after the last MIDI event, 0..600;\n"
                     "without it the render goes on until the sound has\n"
                     "stayed below -90 dBFS for 0.5 s, at most 30 s after\n"
                     "the last event")
        ->type_name ("SECONDS")->check (secondsIn (0.0, true, RenderOptions::maxTailSeconds, "from 0 to 600"));
    // Unlike --tail, the lower bound is excluded, so a zero limit is refused.
    app->add_option ("--max-length", arguments.maxLength,
                     "refuse renders longer than this, before writing\n"
                     "anything (default 3600, one hour; at most 604800)")
        ->type_name ("SECONDS")->check (secondsIn (0.0, false, RenderOptions::maxMaxLengthSeconds, "above 0, at most 604800"));
    app->add_flag ("--float", arguments.floatOutput, "write 32-bit float samples (default 24-bit integer)");
    app->add_flag ("--force", arguments.overwrite, "overwrite OUTPUT.wav if it exists");
    app->add_flag ("--quiet", arguments.quiet, "print nothing but errors (no progress bar, no\nsummary)");
    app->add_flag ("--demo", arguments.demo, "play a built-in chord progression instead of\nINPUT.mid");
    app->add_flag ("--list-presets", arguments.listPresets, "list the preset library (name, type, author) and\nexit");
    // "--" ends the options: a file name may then start with "-".
    app->add_option ("files", arguments.files, "INPUT.mid and OUTPUT.wav");

    app->footer ("A progress bar appears on stderr when it is a terminal and the render is\n"
                 "longer than 2 s of audio. The summary goes to stdout. OUTPUT.wav appears only\n"
                 "when it is complete.\n"
                 "\n"
                 "OUTPUT.wav must be a new path or a regular file; devices, pipes and the input\n"
                 "files are refused, --force or not.\n"
                 "\n"
                 "Exit status: 0 done, 1 a file could not be read or written (or is damaged, or\n"
                 "holds no usable state, or the render is too long), 2 bad arguments\n"
                 "(unknown option, bad number, unknown parameter id, value out of range).");
    return app;
}

bool placeFiles (const std::vector<std::string>& positional, RenderOptions& options, juce::String& error)
{
    // Demo needs only OUTPUT; otherwise INPUT and OUTPUT, in that order.
    const auto expected = options.demo ? 1u : 2u;

    if (positional.size() < expected)
    {
        error = positional.empty() ? (options.demo ? "missing output file" : "missing input and output files")
                                   : (options.demo ? "missing output file" : "missing output file (or use --demo instead of an input file)");
        return false;
    }

    if (positional.size() > expected)
    {
        // Example: "a.mid b.wav c.wav" names the third, "c.wav", as the extra one.
        error = options.demo ? "--demo takes no input file, only OUTPUT.wav"
                             : "too many file names: \"" + fromUtf8 (positional[expected]) + "\"";
        return false;
    }

    // An argument given as "" passes CLI11 but is refused here.
    for (const auto& name : positional)
    {
        if (name.empty())
        {
            error = "empty file name";
            return false;
        }
    }

    if (! options.demo)
        options.inputFile = fileFromArgument (positional[0]);

    // OUTPUT is the last expected name: the first with --demo, the second otherwise.
    options.outputFile = fileFromArgument (positional[expected - 1]);
    return true;
}

/** The arguments, each already checked by the command line, as options. */
RenderOptions toOptions (const Arguments& arguments)
{
    // Options not given keep the defaults of RenderOptions.
    RenderOptions options;
    options.floatOutput = arguments.floatOutput;
    options.overwrite = arguments.overwrite;
    options.quiet = arguments.quiet;
    options.demo = arguments.demo;
    options.listPresets = arguments.listPresets;

    // The preset text is kept both as a path and as a name; loadPreset decides which one applies.
    if (! arguments.preset.empty())
    {
        options.presetFile = fileFromArgument (arguments.preset);
        options.presetName = fromUtf8 (arguments.preset);
    }

    if (! arguments.state.empty())
        options.stateFile = fileFromArgument (arguments.state);

    for (const auto& text : arguments.settings)
    {
        ParameterSetting setting;
        std::string unused;
        // The error is ignored because the validator has already accepted this same text.
        parseSetting (text, setting, unused);
        options.settings.add (setting);
    }

    if (! arguments.rate.empty())
    {
        int rate = 0;
        parseWholeNumber (arguments.rate, rate);
        options.sampleRate = rate;
    }

    // Written straight into blockSize, which already has the range checked by its validator.
    if (! arguments.block.empty())
        parseWholeNumber (arguments.block, options.blockSize);

    if (! arguments.tail.empty())
    {
        parseStrictNumber (fromUtf8 (arguments.tail), options.tailSeconds);
        // Giving --tail, even 0, turns off stopping on silence.
        options.tailUntilSilent = false;
    }

    if (! arguments.maxLength.empty())
        parseStrictNumber (fromUtf8 (arguments.maxLength), options.maxLengthSeconds);

    return options;
}
} // namespace

//==============================================================================
bool parseStrictNumber (const juce::String& text, double& result)
{
    // Accepts an optional sign, digits with an optional point, at least one digit in all, then an
    // optional exponent with at least one digit, and nothing after; "5.", ".5", "-25" and "1e3"
    // pass, while "", ".", "inf", "0x10", " 5" and "1e" are refused.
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

    // Text such as "1e400" fits the grammar but reads as infinity, so it is refused here.
    if (! std::isfinite (value))
        return false;

    result = value;
    return true;
}

RenderOptions parseRenderOptions (const juce::StringArray& arguments, juce::String& error)
{
    // Cleared so the caller can take an empty error as success.
    error.clear();

    // No arguments at all gives an error rather than the help text.
    if (arguments.isEmpty())
    {
        error = "missing arguments (see --help)";
        return {};
    }

    Arguments given;
    const auto app = makeCommandLine (given);
    std::vector<std::string> reversed;

    // CLI11 takes the arguments last first.
    for (int i = arguments.size(); --i >= 0;)
        reversed.push_back (arguments[i].toStdString());

    try
    {
        // The help flag arrives as CallForHelp; unknown options and validator messages arrive as
        // ParseError.
        app->parse (reversed);
    }
    catch (const CLI::CallForHelp&)
    {
        RenderOptions help;
        help.showHelp = true;
        return help;
    }
    catch (const CLI::ParseError& failure)
    {
        error = fromUtf8 (failure.what());
        return {};
    }

    auto options = toOptions (given);

    // Tested after conversion, through the two files being set.
    if (options.presetFile != juce::File() && options.stateFile != juce::File())
    {
        error = "--preset and --state cannot be used together";
        return {};
    }

    // Returned before placeFiles, so listing needs no output file; any file name is refused.
    if (options.listPresets)
    {
        if (! given.files.empty())
        {
            error = "--list-presets takes no file names";
            return {};
        }

        return options;
    }

    if (! placeFiles (given.files, options, error))
        return {};

    return options;
}

juce::String renderUsage()
{
    Arguments unused;
    // Built on throwaway Arguments, since only the help text is wanted.
    return fromUtf8 (makeCommandLine (unused)->help());
}
