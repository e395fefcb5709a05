/*
 * Exercises the renderer's argument parsing in the test process, without starting the binary. Each
 * case turns a list of C strings into a StringArray and passes it to parseRenderOptions together
 * with an error string. The test then inspects either the RenderOptions it returns or the error
 * text. An empty error means success, and a list with a help option succeeds even when the rest of
 * it is wrong. The strict number reader and the usage text are tested on their own.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Copies the C strings in order into the StringArray form that parseRenderOptions takes.
juce::StringArray argumentsOf (const std::vector<const char*>& list)
{
    juce::StringArray arguments;

    for (const auto* argument : list)
        arguments.add (argument);

    return arguments;
}

// Relative file names are expected to resolve against the current working directory, so this
// builds the File the parser should produce for a bare name.
juce::File here (const char* name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}
} // namespace

TEST (RenderOptions, AcceptsGoodArgumentLists)
{
    struct Case
    {
        std::vector<const char*> arguments;
        std::function<void (const RenderOptions&)> check;
    };

    // Each case pairs an argument list with a check on the parsed options. The two help cases at
    // the end carry an unknown option and a missing output file, yet still expect no error and
    // showHelp set.
    const std::vector<Case> cases {
        { { "in.mid", "out.wav" }, [] (const RenderOptions& o)
          {
              EXPECT_FALSE (o.showHelp);
              EXPECT_EQ (o.inputFile, here ("in.mid"));
              EXPECT_EQ (o.outputFile, here ("out.wav"));
              // With no options given, the defaults are 48000 Hz, blocks of 512, a tail that runs
              // until silence, no flags, no preset or state, and no settings.
              EXPECT_EQ (o.sampleRate, 48000.0);
              EXPECT_EQ (o.blockSize, 512);
              EXPECT_TRUE (o.tailUntilSilent);
              EXPECT_FALSE (o.floatOutput || o.overwrite || o.quiet || o.demo);
              EXPECT_EQ (o.presetFile, juce::File());
              EXPECT_EQ (o.stateFile, juce::File());
              EXPECT_TRUE (o.settings.isEmpty());
          } },
        { { "--demo", "out.wav" }, [] (const RenderOptions& o)
          {
              EXPECT_TRUE (o.demo);
              EXPECT_EQ (o.inputFile, juce::File());
              EXPECT_EQ (o.outputFile, here ("out.wav"));
          } },
        { { "out.wav", "--demo" }, [] (const RenderOptions& o)
          {
              // Order does not matter: --demo after the output name is still applied, and the
              // single name is still taken as the output.
              EXPECT_TRUE (o.demo);
              EXPECT_EQ (o.outputFile, here ("out.wav"));
          } },
        { { "--rate", "44100", "--block", "64", "--tail", "0.5", "--float", "--force", "--quiet", "in.mid", "out.wav" },
          [] (const RenderOptions& o)
          {
              EXPECT_EQ (o.sampleRate, 44100.0);
              EXPECT_EQ (o.blockSize, 64);
              EXPECT_EQ (o.tailSeconds, 0.5);
              EXPECT_FALSE (o.tailUntilSilent);
              EXPECT_TRUE (o.floatOutput && o.overwrite && o.quiet);
          } },
        { { "--rate=384000", "--block=8192", "--tail=600", "--demo", "out.wav" }, [] (const RenderOptions& o)
          {
              // The "--name=value" form is accepted, and 384000, 8192 and 600 are inclusive upper
              // limits; 384001, 8193 and 600.01 are refused in the next test.
              EXPECT_EQ (o.sampleRate, 384000.0);
              EXPECT_EQ (o.blockSize, 8192);
              EXPECT_EQ (o.tailSeconds, 600.0);
          } },
        { { "--rate", "8000", "--block", "1", "--tail", "0", "--demo", "out.wav" }, [] (const RenderOptions& o)
          {
              // The lower limits 8000 Hz, block 1 and tail 0 are accepted. Any explicit --tail,
              // even 0, turns tailUntilSilent off.
              EXPECT_EQ (o.sampleRate, 8000.0);
              EXPECT_EQ (o.blockSize, 1);
              EXPECT_EQ (o.tailSeconds, 0.0);
              EXPECT_FALSE (o.tailUntilSilent);
          } },
        { { "--rate", "48000", "--rate", "96000", "--demo", "out.wav" }, [] (const RenderOptions& o)
          {
              // When an option is repeated, the last value wins: 48000 then 96000 gives 96000.
              EXPECT_EQ (o.sampleRate, 96000.0);
          } },
        { { "--preset", "p.xml", "--set", "volume2=-4", "--set=ps1=0.25", "--set", "oscfix=-5e-3", "in.mid", "out.wav" },
          [] (const RenderOptions& o)
          {
              // presetFile is resolved against the working directory, while presetName keeps the
              // text as typed.
              EXPECT_EQ (o.presetFile, here ("p.xml"));
              EXPECT_EQ (o.presetName, "p.xml");
              // --set may repeat in both its forms and keeps the given order. "-5e-3" is read as a
              // value, not as an option.
              ASSERT_EQ (o.settings.size(), 3);
              EXPECT_EQ (o.settings[0].id, "volume2");
              EXPECT_EQ (o.settings[0].value, -4.0);
              EXPECT_EQ (o.settings[1].id, "ps1");
              EXPECT_EQ (o.settings[1].value, 0.25);
              EXPECT_EQ (o.settings[2].id, "oscfix");
              EXPECT_DOUBLE_EQ (o.settings[2].value, -0.005);
          } },
        { { "--state", "/tmp/session.bin", "in.mid", "out.wav" }, [] (const RenderOptions& o)
          {
              // An absolute path is kept as given and is not joined to the working directory.
              EXPECT_EQ (o.stateFile, juce::File ("/tmp/session.bin"));
              EXPECT_EQ (o.presetFile, juce::File());
          } },
        { { "--", "-odd.mid", "out.wav" }, [] (const RenderOptions& o)
          {
              // "--" ends option parsing, so "-odd.mid" is taken as the input file name.
              EXPECT_EQ (o.inputFile, here ("-odd.mid"));
          } },
        { { "--help" }, [] (const RenderOptions& o) { EXPECT_TRUE (o.showHelp); } },
        { { "in.mid", "-h", "--nonsense" }, [] (const RenderOptions& o) { EXPECT_TRUE (o.showHelp); } },
    };

    for (const auto& c : cases)
    {
        const auto arguments = argumentsOf (c.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" "));

        // The error starts as "stale", so an empty error afterwards proves that parseRenderOptions
        // clears it on success and does not only write to it on failure.
        juce::String error = "stale";
        const auto options = parseRenderOptions (arguments, error);

        EXPECT_TRUE (error.isEmpty()) << error;
        c.check (options);
    }
}

TEST (RenderOptions, RejectsBadArgumentListsWithOneLineErrors)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expectedError;
    };

    // Expected errors are prefixes. A lone name counts as the input, so "out.wav" alone and
    // "--demo" alone both report a missing output. Fractions, hexadecimal forms and words are
    // refused for --rate. Zero, negative and fractional values are refused for --block. nan and
    // values with units are refused for --tail. For --set, an empty value, a comma decimal and inf
    // are refused.
    const std::vector<Case> cases {
        { {}, "missing arguments" },
        { { "out.wav" }, "missing output file" },
        { { "--demo" }, "missing output file" },
        { { "--float", "--force" }, "missing input and output files" },
        { { "a.mid", "b.wav", "c.wav" }, "too many file names" },
        { { "--demo", "in.mid", "out.wav" }, "--demo takes no input file" },
        { { "--bogus", "in.mid", "out.wav" }, "The following argument was not expected: --bogus" },
        { { "-x", "in.mid", "out.wav" }, "The following argument was not expected: -x" },
        { { "in.mid", "out.wav", "--rate" }, "--rate: 1 required HZ missing" },
        { { "in.mid", "out.wav", "--set" }, "--set: 1 required ID=VALUE missing" },
        { { "--rate", "7999", "in.mid", "out.wav" }, "--rate: must be" },
        { { "--rate", "384001", "in.mid", "out.wav" }, "--rate: must be" },
        { { "--rate", "44100.5", "in.mid", "out.wav" }, "--rate: must be" },
        { { "--rate", "fast", "in.mid", "out.wav" }, "--rate: must be" },
        { { "--rate", "0xBB80", "in.mid", "out.wav" }, "--rate: must be" },
        { { "--block", "0", "in.mid", "out.wav" }, "--block: must be" },
        { { "--block", "8193", "in.mid", "out.wav" }, "--block: must be" },
        { { "--block", "-1", "in.mid", "out.wav" }, "--block: must be" },
        { { "--block", "1.5", "in.mid", "out.wav" }, "--block: must be" },
        { { "--tail", "-0.1", "in.mid", "out.wav" }, "--tail: must be" },
        { { "--tail", "600.01", "in.mid", "out.wav" }, "--tail: must be" },
        { { "--tail", "nan", "in.mid", "out.wav" }, "--tail: must be" },
        { { "--tail", "2s", "in.mid", "out.wav" }, "--tail: must be" },
        { { "--set", "volume2", "in.mid", "out.wav" }, "--set: expects ID=VALUE" },
        { { "--set", "=3", "in.mid", "out.wav" }, "--set: expects ID=VALUE" },
        { { "--set", "volume2=", "in.mid", "out.wav" }, "--set: value of volume2 is not a number" },
        { { "--set", "volume2=loud", "in.mid", "out.wav" }, "--set: value of volume2 is not a number" },
        { { "--set", "volume2=1,5", "in.mid", "out.wav" }, "--set: value of volume2 is not a number" },
        { { "--set", "volume2=inf", "in.mid", "out.wav" }, "--set: value of volume2 is not a number" },
        { { "--preset", "p.xml", "--state", "s.bin", "in.mid", "out.wav" }, "--preset and --state cannot be used together" },
        { { "--preset", "", "in.mid", "out.wav" }, "--preset: needs a file name" },
        { { "--float=yes", "in.mid", "out.wav" }, "float was given a disallowed flag override" },
        { { "--max-length", "0", "in.mid", "out.wav" }, "--max-length: must be" },
        { { "--list-presets", "x.mid" }, "--list-presets takes no file names" },
        { { "in.mid", "" }, "empty file name" },
    };

    for (const auto& c : cases)
    {
        const auto arguments = argumentsOf (c.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" "));

        juce::String error;
        const auto options = parseRenderOptions (arguments, error);

        // Only the start is compared, so the parser may add detail such as the allowed range after
        // it.
        EXPECT_TRUE (error.startsWith (c.expectedError)) << error;
        // Every error must fit on one line, because the command prints it as a single stderr line.
        EXPECT_FALSE (error.containsAnyOf ("\r\n"));
        // A failed parse never asks for help, so the caller reports the error instead of printing
        // the usage.
        EXPECT_FALSE (options.showHelp);
    }
}

// Tests the number reader: the whole text must be a finite decimal number, with an optional sign,
// an optional point and an optional exponent.
TEST (RenderOptions, ReadsOnlyWholeDecimalNumbers)
{
    // Leading zeros, a missing integer part (".5") and a missing fraction ("5.") are accepted, and
    // an explicit "+" is allowed.
    const std::vector<std::pair<const char*, double>> good {
        { "0", 0.0 }, { "-3", -3.0 }, { "+2.5", 2.5 }, { ".5", 0.5 }, { "5.", 5.0 },
        { "1e3", 1000.0 }, { "1E-3", 0.001 }, { "-0.005", -0.005 }, { "007", 7.0 },
    };

    for (const auto& [text, expected] : good)
    {
        // Starts at -99 so the checks can tell whether the reader wrote a value.
        double value = -99.0;
        EXPECT_TRUE (parseStrictNumber (text, value)) << text;
        EXPECT_DOUBLE_EQ (value, expected) << text;
    }

    // Refused: empty or blank text, a lone sign or point, an exponent with no digits, hexadecimal,
    // infinity and nan, surrounding spaces, a second point, overflow to infinity ("1e999"), digit
    // separators and a digit outside ASCII.
    for (const auto* text : { "", " ", "-", ".", "+.", "e3", "1e", "1e+", "0x10", "inf", "-infinity", "nan",
                              "1.2.3", " 1", "1 ", "1e999", "1_000", "٣" })
    {
        double value = -99.0;
        // The text is wrapped as UTF-8 because a juce::String built from a plain char pointer
        // expects ASCII, and one entry is not ASCII.
        EXPECT_FALSE (parseStrictNumber (juce::CharPointer_UTF8 (text), value)) << text;
        // A refused text must leave the output untouched.
        EXPECT_EQ (value, -99.0) << text;
    }
}

TEST (RenderOptions, UsageNamesEveryOptionAndTheExitCodes)
{
    // The usage must name each listed option, begin with the command name and describe the exit
    // codes.
    const auto usage = renderUsage();

    for (const auto* option : { "--preset", "--state", "--set", "--rate", "--block", "--tail", "--float",
                                "--force", "--quiet", "--demo", "--help" })
        EXPECT_TRUE (usage.contains (option)) << option;

    EXPECT_TRUE (usage.startsWith ("Usage: tarnowick-render"));
    EXPECT_TRUE (usage.contains ("Exit status"));

    // Made for an 80-column terminal.
    for (const auto& line : juce::StringArray::fromLines (usage))
        EXPECT_LE (line.length(), 80) << line;
}
