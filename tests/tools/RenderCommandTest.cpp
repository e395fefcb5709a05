// Runs the built tarnowick-render as a user would and checks its exit codes and messages.
#include "RenderTestFolder.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "support/LogCapture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Result of one renderer run: the exit code and the text read from whichever stream was captured.
struct Run
{
    // Left at 0 when the process cannot be started; in that case the ADD_FAILURE in runRenderer is
    // what fails the test.
    juce::uint32 exitCode = 0;
    juce::String output;
};

/** Runs the renderer with one of its output streams captured (the other goes nowhere). */
Run runRenderer (const juce::StringArray& arguments, int stream)
{
    // The command is the binary path supplied by the build as TARNOWICK_RENDER_BINARY, followed by
    // the test's arguments as separate entries.
    juce::StringArray command (TARNOWICK_RENDER_BINARY);
    command.addArray (arguments);

    juce::ChildProcess process;
    Run run;

    // stream is a juce::ChildProcess flag set such as wantStdErr or wantStdOut. Only the streams
    // it names are read back; the others are not captured.
    if (! process.start (command, stream))
    {
        ADD_FAILURE() << "cannot start " << TARNOWICK_RENDER_BINARY;
        return run;
    }

    // Reads until the child's output ends. The exit code is only read after the wait below,
    // because it means nothing while the process is still running.
    run.output = process.readAllProcessOutput();
    // Allows the child up to 60000 ms to exit, so a hung render fails here with a bounded wait.
    EXPECT_TRUE (process.waitForProcessToFinish (60000));
    run.exitCode = process.getExitCode();
    return run;
}

// Trailing whitespace is dropped before splitting, so the final newline of "a\nb\n" does not add
// an empty third line.
juce::StringArray linesOf (const juce::String& text)
{
    return juce::StringArray::fromLines (text.trimEnd());
}
} // namespace

// runRenderer captures one stream per run, so each case runs twice: once to read stderr and once
// to read stdout. Both runs must give the same exit code.
TEST (RenderCommand, FailuresExitNonZeroWithOneErrorLineOnStderrAndNothingWritten)
{
    // notes.txt and earlier.wav are made before any case. Each case must leave exactly these two
    // names, with earlier.wav unchanged, so a failing run creates no output and no temporary file
    // and replaces nothing.
    const RenderTestFolder folder;
    folder.file ("notes.txt").replaceWithText ("not MIDI");
    folder.file ("earlier.wav").replaceWithText ("an earlier take");
    // A valid output path inside the folder. Every case fails, so this file must never appear.
    const auto out = folder.file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        juce::uint32 exitCode;
        juce::String message;
    };

    // Exit code 2 goes with bad option or parameter values, and 1 with failures met on the files
    // themselves. message is a substring that the single error line must contain.
    const std::vector<Case> cases {
        { {}, 2, "missing arguments" },
        { { "--nope", "a.mid", out }, 2, "The following argument was not expected: --nope" },
        { { "--rate", "1000", "--demo", out }, 2, "--rate: must be" },
        { { "--tail", "-1", "--demo", out }, 2, "--tail: must be" },
        { { "--set", "volume2=loud", "--demo", out }, 2, "value of volume2 is not a number" },
        { { "--set", "nosuch=1", "--demo", out }, 2, "unknown parameter id \"nosuch\"" },
        { { "--set", "volume2=7", "--demo", out }, 2, "value 7 of volume2 is outside its range" },
        { { "--preset", "p.xml", "--state", "s.bin", "--demo", out }, 2, "--preset and --state cannot" },
        { { folder.file ("notes.txt").getFullPathName(), out }, 1, "is not a standard MIDI file" },
        { { folder.file ("missing.mid").getFullPathName(), out }, 1, "cannot find input file" },
        { { "--demo", folder.file ("no-folder/out.wav").getFullPathName() }, 1, "does not exist" },
        { { "--demo", folder.file ("earlier.wav").getFullPathName() }, 1, "already exists (use --force" },
    };

    for (const auto& c : cases)
    {
        // Labels each failure with its argument list, because the loop gives no other sign of
        // which case broke.
        SCOPED_TRACE (c.arguments.joinIntoString (" "));

        const auto errors = runRenderer (c.arguments, juce::ChildProcess::wantStdErr);
        EXPECT_EQ (errors.exitCode, c.exitCode);
        const auto lines = linesOf (errors.output);
        // ASSERT returns from the whole test, so later cases are skipped. It also stops lines[0]
        // from being read when the output has no lines.
        ASSERT_EQ (lines.size(), 1) << errors.output;
        EXPECT_TRUE (lines[0].startsWith ("tarnowick-render: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.message)) << lines[0];

        const auto output = runRenderer (c.arguments, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (output.exitCode, c.exitCode);
        // A failing run must keep stdout empty, so a script that reads the summary from stdout
        // gets nothing on error.
        EXPECT_TRUE (output.output.isEmpty()) << output.output;

        // fileNames lists hidden entries too and sorts them, so a hidden temporary WAV left behind
        // breaks this equality.
        EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "earlier.wav", "notes.txt" }));
        EXPECT_EQ (folder.file ("earlier.wav").loadFileAsString(), "an earlier take");
    }
}

TEST (RenderCommand, HelpPrintsUsageAndSucceeds)
{
    // Both the long and the short form must exit 0 and start with the usage text. Both streams are
    // captured, so the check holds whichever stream the usage is printed to.
    for (const auto* option : { "--help", "-h" })
    {
        const auto run = runRenderer ({ option }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        EXPECT_EQ (run.exitCode, 0u);
        EXPECT_TRUE (run.output.startsWith ("Usage: tarnowick-render")) << run.output;
        EXPECT_TRUE (run.output.contains ("--demo"));
    }
}

TEST (RenderCommand, RendersHeadlessAndPrintsLengthAndLevelsUnlessQuiet)
{
    const NoDisplay headless;
    const RenderTestFolder folder;
    const auto out = folder.file ("demo.wav");

    // No progress bar when stderr is not a terminal; only the note about a snapped value.
    const auto errors = runRenderer ({ "--demo", "--tail", "0", "--rate", "8000", "--set", "volume2=-3", out.getFullPathName() },
                                     juce::ChildProcess::wantStdErr);
    EXPECT_EQ (errors.exitCode, 0u);
    // volume2 moves in steps of 2, so -3 is set to -2. Snapping is reported as a note, not an
    // error, so the exit code stays 0 and the note is the only text on stderr.
    EXPECT_EQ (errors.output, "tarnowick-render: note: volume2 takes steps of 2: set to -2 instead of -3\n");

    // --force is needed because demo.wav now exists from the first run. --float asks for 32-bit
    // float samples, which the reader check further down confirms.
    const auto summary = runRenderer ({ "--demo", "--force", "--tail", "0", "--rate", "8000", "--float", out.getFullPathName() },
                                      juce::ChildProcess::wantStdOut);
    EXPECT_EQ (summary.exitCode, 0u);
    const auto lines = linesOf (summary.output);
    // Four lines are expected: the length and format, the left levels, the right levels and the
    // loudness.
    ASSERT_EQ (lines.size(), 4) << summary.output;
    // With no tail the render ends on the sample of the last event, so 15.75 s and one sample.
    EXPECT_EQ (lines[0], "rendered 15.750 s (126001 samples) at 8000 Hz, 32-bit float to " + out.getFullPathName());
    EXPECT_TRUE (lines[1].startsWith ("left ")) << lines[1];
    // "right" is checked without a trailing space, while "left " has one, because the level
    // columns line up after the longer channel name.
    EXPECT_TRUE (lines[2].startsWith ("right")) << lines[2];

    // "integrated loudness -16.1 LUFS  true peak -2.3 dBTP"
    auto loudness = juce::StringArray::fromTokens (lines[3], " ", "");
    // Runs of spaces produce empty tokens. Removing them makes the checks independent of column
    // padding, so the loudness line splits into exactly eight words.
    loudness.removeEmptyStrings();
    ASSERT_EQ (loudness.size(), 8) << lines[3];
    EXPECT_EQ (loudness.joinIntoString (" ", 0, 2), "integrated loudness");
    EXPECT_EQ (loudness[3], "LUFS");
    EXPECT_EQ (loudness.joinIntoString (" ", 4, 2), "true peak");
    EXPECT_EQ (loudness[7], "dBTP");
    // Only the integrated loudness must be below -5 LUFS; the true peak only has to look like a
    // number. containsOnly rejects "-inf" in both places.
    EXPECT_TRUE (loudness[2].containsOnly ("-0123456789.") && loudness[2].getDoubleValue() < -5.0) << lines[3];
    EXPECT_TRUE (loudness[6].containsOnly ("-0123456789.")) << lines[3];

    // "left   peak -6.0 dBFS  RMS -18.2 dBFS"; levels are "-inf" for silence.
    for (const auto& line : { lines[1], lines[2] })
    {
        auto words = juce::StringArray::fromTokens (line, " ", "");
        words.removeEmptyStrings();
        // Seven words: the channel name, then a label, a value and a unit for the peak, and the
        // same again for RMS.
        ASSERT_EQ (words.size(), 7) << line;
        EXPECT_EQ (words[1], "peak");
        EXPECT_EQ (words[3], "dBFS");
        EXPECT_EQ (words[4], "RMS");
        EXPECT_EQ (words[6], "dBFS");

        for (const auto& level : { words[2], words[5] })
            EXPECT_TRUE (level == "-inf" || level.containsOnly ("-0123456789.")) << line;
    }

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // 15.75 s × 8000 Hz = 126000 samples, plus the sample of the last event itself, gives 126001.
    EXPECT_EQ (reader->lengthInSamples, 126001);
    EXPECT_EQ (reader->bitsPerSample, 32u);

    // The third run uses the same volume2=-3, which would print a note, so an empty result on both
    // streams shows that --quiet silences notes as well as the summary. --tail is left at its
    // default here.
    const auto quiet = runRenderer ({ "--demo", "--force", "--quiet", "--rate", "8000", "--set", "volume2=-3", out.getFullPathName() },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    EXPECT_EQ (quiet.exitCode, 0u);
    EXPECT_TRUE (quiet.output.isEmpty()) << quiet.output;
    // After three runs, the two of them with --force, only demo.wav is left, so replacing a file
    // leaves no hidden temporary copy.
    EXPECT_EQ (folder.fileNames(), juce::StringArray ("demo.wav"));
}

TEST (RenderCommand, ListsTheFactoryLibraryItSeedsOnFirstRun)
{
    const auto library = kestrune::PresetManager::getUserPresetsFolder();
    // The library is emptied so that --list-presets has to seed it from the embedded factory set
    // before listing.
    library.deleteRecursively(); // a machine that never ran the instrument

    const auto run = runRenderer ({ "--list-presets" }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (run.exitCode, 0u);

    const auto lines = linesOf (run.output);
    // One line per embedded factory preset, and the same number of .xml files in the library,
    // shows that the listing comes from the freshly seeded folder.
    EXPECT_EQ (static_cast<size_t> (lines.size()), kestrune::factoryPresets::embedded().size());
    EXPECT_EQ (library.getNumberOfChildFiles (juce::File::findFiles, "*.xml"), lines.size());

    for (const auto& line : lines)
        EXPECT_EQ (juce::StringArray::fromTokens (line, "\t", {}).size(), 3) << line;

    const auto extra = runRenderer ({ "--list-presets", "out.wav" }, juce::ChildProcess::wantStdErr);
    // An extra file name is an argument error, so the exit code is 2.
    EXPECT_EQ (extra.exitCode, 2u);
    EXPECT_TRUE (extra.output.contains ("--list-presets takes no file names"));
}

TEST (RenderCommand, PresetByNameComesFromTheLibrary)
{
    const RenderTestFolder folder;
    const auto library = kestrune::PresetManager::getUserPresetsFolder();
    library.deleteRecursively();
    // The library is recreated empty, so the only preset in it is the one written below.
    ASSERT_TRUE (library.createDirectory());

    // One preset of our own: the library is then not seeded, and the name is unique.
    juce::ValueTree state ("Tarnowick");
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "volume2", nullptr).setProperty ("value", -60.0, nullptr);
    state.appendChild (param, nullptr);
    // The file is named dusk.xml while the preset is named "Dusk Pad", so --preset must find it by
    // the name stored inside the file.
    ASSERT_TRUE (kestrune::presetFile::writePresetTree (
        kestrune::presetFile::makePresetTree ({ "Dusk Pad", "Ilse Varga", "Pad", "quiet" }, state), library.getChildFile ("dusk.xml")));

    const auto out = folder.file ("dusk.wav").getFullPathName();
    // The lower-case "dusk pad" must still find "Dusk Pad", so the name lookup is expected to
    // ignore case.
    const auto run = runRenderer ({ "--preset", "dusk pad", "--demo", "--quiet", out }, juce::ChildProcess::wantStdErr);
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (juce::File (out).existsAsFile());

    // out + "2" is a fresh path, so an existing-output error cannot hide the missing-preset error.
    // The exit code is 1 because the preset is only found missing when the library is searched.
    const auto missing = runRenderer ({ "--preset", "No Such Pad", "--demo", out + "2" }, juce::ChildProcess::wantStdErr);
    EXPECT_EQ (missing.exitCode, 1u);
    EXPECT_TRUE (missing.output.contains ("cannot find preset No Such Pad")) << missing.output;
}
