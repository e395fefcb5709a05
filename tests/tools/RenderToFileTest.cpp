/*
 * Tests renderToFile, which renders a PlainSynthAudioProcessor to a WAV file from RenderOptions
 * filled in directly. It also tests PendingWavFile, which writes to a hidden temporary file beside
 * its target and makes the target appear only on commit. Most tests build options with demoOptions
 * (demo input, 8000 Hz, a fixed 0.25 s tail) inside a fresh RenderTestFolder and change only the
 * fields under test. They then check the returned exit code, error, length, levels or notes,
 * together with what the folder holds afterwards. Each failing render checked here must leave the
 * folder as it was, and a successful one leaves just the output file.
 */
#include "PendingWavFile.h"
#include "RenderCommand.h"
#include "RenderTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Sets both preset fields, with presetName set to the full path rather than to text a user would
// type.
void usePreset (RenderOptions& options, const juce::File& file)
{
    options.presetFile = file;
    options.presetName = file.getFullPathName();
}

// Time of the demo's last event. At 8000 Hz this is sample 126000.
constexpr double demoSeconds = 15.75;

// A fixed 0.25 s tail replaces waiting for silence, and the low rate keeps renders short. For
// example, (15.75 + 0.25) × 8000 = 128000 samples.
RenderOptions demoOptions (const RenderTestFolder& folder, const juce::String& outputName = "out.wav")
{
    RenderOptions options;
    options.demo = true;
    options.outputFile = folder.file (outputName);
    options.sampleRate = 8000.0;
    options.tailSeconds = 0.25;
    options.tailUntilSilent = false;
    return options;
}

// Returns an empty pointer when the file cannot be opened. With true, the reader owns the released
// stream, and createReaderFor deletes the stream if the file is not a WAV.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return {};

    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
}

// Writes a Tarnowick root with one PARAM child per pair, storing each value as text. ASSERT_TRUE
// in a void helper only leaves the helper, so the calling test carries on even if the write fails.
void writePreset (const juce::File& file, const std::vector<std::pair<const char*, const char*>>& values)
{
    juce::XmlElement root ("Tarnowick");

    for (const auto& [id, value] : values)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    ASSERT_TRUE (root.writeTo (file));
}
} // namespace

TEST (RenderToFile, DemoWritesAStereoWavAtTheRequestedRateLengthAndDepth)
{
    struct Case
    {
        double rate;
        int block;
        double tail;
        bool floatOutput;
    };

    // The block sizes 512, 100 and 1 check that the length does not depend on how blocks divide
    // it. At 48000 Hz with a 2 s tail: max(756001, 17.75 × 48000 = 852000) = 852000. At 44100 Hz
    // with no tail: 15.75 × 44100 = 694575, so the result is 694576.
    for (const auto& c : std::vector<Case> { { 48000.0, 512, 2.0, false },
                                             { 44100.0, 100, 0.0, true },
                                             { 8000.0, 1, 0.5, false } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, block " + juce::String (c.block) + ", tail " + juce::String (c.tail));
        const RenderTestFolder folder;
        auto options = demoOptions (folder);
        options.sampleRate = c.rate;
        options.blockSize = c.block;
        options.tailSeconds = c.tail;
        options.floatOutput = c.floatOutput;

        PlainSynthAudioProcessor processor;
        const auto result = renderToFile (options, processor);

        ASSERT_EQ (result.exitCode, renderExit::ok) << result.error;
        EXPECT_TRUE (result.error.isEmpty());

        // The sample of the last event is always rendered, even with no tail.
        const auto lastEventSample = std::llround (demoSeconds * c.rate);
        // The length is the later of two ends: the last event's sample counted inclusively, and
        // the end of the demo time plus the tail, rounded to samples.
        const auto expectedLength = juce::jmax (lastEventSample + 1, std::llround ((demoSeconds + c.tail) * c.rate));
        EXPECT_EQ (result.lengthInSamples, expectedLength);
        EXPECT_EQ (result.levels.getNumSamples(), expectedLength);
        // A successful render leaves only the output file, with no temporary file beside it.
        EXPECT_EQ (folder.fileNames(), juce::StringArray ("out.wav"));

        const auto reader = openWav (options.outputFile);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, expectedLength);
        // The output is 24-bit integer unless floatOutput is set, which gives 32-bit float.
        EXPECT_EQ (reader->bitsPerSample, c.floatOutput ? 32u : 24u);
        EXPECT_EQ (reader->usesFloatingPointData, c.floatOutput);
    }
}

TEST (RenderToFile, WithoutATailTheDemoEndsHalfASecondAfterItsSoundHasDied)
{
    // The default sound's release is short: the sound dies soon after the last note-off.
    const RenderTestFolder folder;
    auto options = demoOptions (folder);
    // tailUntilSilent takes over from the 0.25 s tailSeconds that demoOptions set.
    options.tailUntilSilent = true;

    PlainSynthAudioProcessor processor;
    const auto result = renderToFile (options, processor);
    ASSERT_EQ (result.exitCode, renderExit::ok) << result.error;

    const auto reader = openWav (options.outputFile);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, result.lengthInSamples);
    // The render must land between 16.25 s (130000 samples) and 17.75 s (142000 samples).
    EXPECT_GT (result.lengthInSamples, std::llround ((demoSeconds + 0.5) * 8000.0));
    EXPECT_LT (result.lengthInSamples, std::llround ((demoSeconds + 2.0) * 8000.0));

    // The last half second is below -90 dBFS; the block before it still sounded.
    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    // 4000 samples are the last half second at 8000 Hz.
    const auto quietStart = audio.getNumSamples() - 4000;
    EXPECT_LT (juce::jmax (audio.getMagnitude (0, quietStart, 4000), audio.getMagnitude (1, quietStart, 4000)), 3.1622776e-5f);
    // Had the render gone on for a block or more past the point of silence, this block would fall
    // inside the quiet stretch too, so the check bounds the end from above.
    EXPECT_GE (audio.getMagnitude (0, quietStart - options.blockSize, options.blockSize), 3.1622776e-5f);
}

TEST (RenderToFile, MidiFileInputLastsUntilItsLastEventInTempoMapTimePlusTheTail)
{
    const RenderTestFolder folder;
    auto options = demoOptions (folder);
    // With demo off, inputFile is used; the 8000 Hz rate from demoOptions stays.
    options.demo = false;
    options.inputFile = folder.writeMidi ("tempo.mid", makeTempoChangeMidi());
    options.tailSeconds = 1.0;

    PlainSynthAudioProcessor processor;
    const auto result = renderToFile (options, processor);

    ASSERT_EQ (result.exitCode, renderExit::ok) << result.error;
    // The note-off at tick 1920 comes after 960 ticks at 120 bpm (1 s) and 960 ticks at 60 bpm (2
    // s), so at 3 s. It lands exactly on sample 24000, so the tail of 1 s decides the end: 4 ×
    // 8000 = 32000, with no extra sample added.
    EXPECT_EQ (result.lengthInSamples, 4 * 8000); // last event at 3 s by the tempo map, then 1 s
    const auto reader = openWav (options.outputFile);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 4 * 8000);
}

TEST (RenderToFile, PresetThenSettingsReachTheProcessorThatRenders)
{
    const RenderTestFolder folder;
    // The preset sets three parameters as text. The settings added below are applied after it.
    writePreset (folder.file ("pad.xml"), { { "volume2", "-10" }, { "attack1", "1.5" }, { "fxon", "1" } });

    auto options = demoOptions (folder);
    usePreset (options, folder.file ("pad.xml"));
    options.settings.add ({ "volume2", 2.0 });
    options.settings.add ({ "oscfix", -0.005 }); // exactly the lower limit
    options.settings.add ({ "nfhertz", 8000.0 }); // exactly the upper limit

    PlainSynthAudioProcessor processor;
    const auto result = renderToFile (options, processor);

    ASSERT_EQ (result.exitCode, renderExit::ok) << result.error;
    EXPECT_FLOAT_EQ (processor.value (Param::volume2), 2.0f);     // the setting wins over the preset
    EXPECT_FLOAT_EQ (processor.value (Param::attack1), 1.5f);     // preset
    EXPECT_FLOAT_EQ (processor.value (Param::fxon), 1.0f);        // preset
    // oscfix and nfhertz are set exactly at their limits, which shows the range checks include
    // both ends.
    EXPECT_FLOAT_EQ (processor.value (Param::oscfix), -0.005f);
    EXPECT_FLOAT_EQ (processor.value (Param::nfhertz), 8000.0f);
    EXPECT_FLOAT_EQ (processor.value (Param::release1), 0.1f);    // untouched: default
}

TEST (RenderToFile, SettingsBetweenStepsSnapAndSaySo)
{
    struct Case
    {
        ParameterSetting setting;
        float expectedValue;
        const char* expectedNote; // empty when the value is taken as it is
    };

    // -3 lies between the steps -4 and -2 and becomes -2. 0.4 becomes 0 with steps of 1. -4 is
    // already on a step, so no note is made. ps1 has no steps in these cases, so 0.123 is kept as
    // it is.
    for (const auto& c : std::vector<Case> { { { "volume2", -3.0 }, -2.0f, "volume2 takes steps of 2: set to -2 instead of -3" },
                                             { { "md1", 0.4 }, 0.0f, "md1 takes steps of 1: set to 0 instead of 0.4" },
                                             { { "volume2", -4.0 }, -4.0f, "" },
                                             { { "ps1", 0.123 }, 0.123f, "" } })
    {
        SCOPED_TRACE (c.setting.id + "=" + juce::String (c.setting.value));
        const RenderTestFolder folder;
        auto options = demoOptions (folder);
        options.settings.add (c.setting);

        PlainSynthAudioProcessor processor;
        const auto result = renderToFile (options, processor);

        ASSERT_EQ (result.exitCode, renderExit::ok) << result.error;
        // Looks up the parameter index by id in the processor's parameterTree to read back the
        // value it holds.
        EXPECT_FLOAT_EQ (processor.value (static_cast<Param::Index> (processor.parameterTree.getParameter (c.setting.id)->getParameterIndex())),
                         c.expectedValue);
        // The notes are joined with "|", so an extra note would show as a mismatch. An empty
        // expected note means there were no notes at all.
        EXPECT_EQ (result.notes.joinIntoString ("|"), c.expectedNote);
    }
}

TEST (RenderToFile, BadSettingsFailBeforeAnythingIsSetOrWritten)
{
    struct Case
    {
        const char* id;
        double value;
        const char* expectedError;
    };

    // Ids are matched with case, so "Volume2" is unknown. The range in the message is the
    // parameter's own: -24 to 6 for volume2 and 0.001 to 0.8 for sv1. 1e9 is printed as "1e+09".
    for (const auto& c : std::vector<Case> { { "volume", 1.0, "unknown parameter id \"volume\"" },
                                             { "Volume2", 1.0, "unknown parameter id \"Volume2\"" },
                                             { "volume2", 6.5, "value 6.5 of volume2 is outside its range -24 to 6" },
                                             { "volume2", -25.0, "value -25 of volume2 is outside its range" },
                                             { "sv1", 0.0, "value 0 of sv1 is outside its range 0.001 to 0.8" },
                                             { "gliderate", 1.0e9, "value 1e+09 of gliderate is outside its range" } })
    {
        SCOPED_TRACE (c.id);
        const RenderTestFolder folder;
        auto options = demoOptions (folder);
        options.settings.add ({ "attack1", 1.0 }); // valid, but must not be applied alone
        options.settings.add ({ c.id, c.value });

        PlainSynthAudioProcessor processor;
        const auto result = renderToFile (options, processor);

        EXPECT_EQ (result.exitCode, renderExit::badArguments);
        EXPECT_TRUE (result.error.startsWith (c.expectedError)) << result.error;
        // attack1 must still hold its default of 0.01, so all settings are checked before any of
        // them is applied.
        EXPECT_FLOAT_EQ (processor.value (Param::attack1), 0.01f);
        // A rejected setting stops the render before the output is opened.
        EXPECT_TRUE (folder.fileNames().isEmpty()) << folder.fileNames().joinIntoString (", ");
    }
}

TEST (RenderToFile, UnreadableInputsFailWithoutWritingAnything)
{
    struct Case
    {
        const char* name;
        std::function<void (RenderOptions&, const RenderTestFolder&)> arrange;
        const char* expectedError;
    };

    // Each case sets up one unreadable or conflicting input on top of the demo options.
    const std::vector<Case> cases {
        { "text as MIDI", [] (RenderOptions& o, const RenderTestFolder& f)
          {
              f.file ("song.mid").replaceWithText ("not a song");
              o.demo = false;
              o.inputFile = f.file ("song.mid");
          }, "is not a standard MIDI file" },
        { "missing MIDI", [] (RenderOptions& o, const RenderTestFolder& f)
          {
              o.demo = false;
              o.inputFile = f.file ("gone.mid");
          }, "cannot find input file" },
        { "missing preset", [] (RenderOptions& o, const RenderTestFolder& f) { usePreset (o, f.file ("gone.xml")); },
          "cannot find preset" },
        { "preset not XML", [] (RenderOptions& o, const RenderTestFolder& f)
          {
              f.file ("bad.xml").replaceWithText ("volume2 = -4");
              usePreset (o, f.file ("bad.xml"));
          }, "is not an XML file" },
        { "preset without PARAM", [] (RenderOptions& o, const RenderTestFolder& f)
          {
              f.file ("other.xml").replaceWithText ("<Song><Track name=\"pad\"/></Song>");
              usePreset (o, f.file ("other.xml"));
          }, "holds no PARAM entries" },
        { "missing state", [] (RenderOptions& o, const RenderTestFolder& f) { o.stateFile = f.file ("gone.bin"); },
          "cannot find state file" },
        { "state is a folder", [] (RenderOptions& o, const RenderTestFolder& f)
          {
              f.file ("session").createDirectory();
              o.stateFile = f.file ("session");
          }, "is a folder" },
        { "output is the input", [] (RenderOptions& o, const RenderTestFolder& f)
          {
              o.demo = false;
              // The output equals the input, so the render is refused rather than replacing the
              // MIDI file it reads.
              o.inputFile = o.outputFile = f.file ("both.mid");
          }, "is the input file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const RenderTestFolder folder;
        auto options = demoOptions (folder);
        c.arrange (options, folder);
        // The snapshot is taken after arrange because some cases create files, and the render must
        // add nothing to them.
        const auto filesBefore = folder.fileNames();

        PlainSynthAudioProcessor processor;
        const auto result = renderToFile (options, processor);

        EXPECT_EQ (result.exitCode, renderExit::failed);
        EXPECT_TRUE (result.error.contains (c.expectedError)) << result.error;
        // The error has to fit on one line, as the command prints it as a single stderr line.
        EXPECT_FALSE (result.error.containsAnyOf ("\r\n"));
        EXPECT_EQ (folder.fileNames(), filesBefore);
    }
}

TEST (RenderToFile, GarbageOrEmptyStateFailsAndWritesNothing)
{
    // 4096 bytes from the fixed seed 42, so the garbage is the same on every run.
    juce::MemoryBlock garbage (4096);
    juce::Random random (42);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> (random.nextInt (256));

    // Both random bytes and an empty file must be rejected with the same message.
    for (const auto& bytes : { garbage, juce::MemoryBlock() })
    {
        const RenderTestFolder folder;
        ASSERT_TRUE (folder.file ("state.bin").create());
        ASSERT_TRUE (folder.file ("state.bin").appendData (bytes.getData(), bytes.getSize()));
        auto options = demoOptions (folder);
        options.stateFile = folder.file ("state.bin");

        PlainSynthAudioProcessor processor;
        const auto result = renderToFile (options, processor);

        EXPECT_EQ (result.exitCode, renderExit::failed);
        EXPECT_TRUE (result.error.contains ("holds no usable state")) << result.error;
        // Checks the target path itself, because no output may appear when the state cannot be
        // used.
        EXPECT_FALSE (options.outputFile.exists());
    }
}

TEST (RenderToFile, ExistingOutputIsKeptWithoutForceAndReplacedWithIt)
{
    const RenderTestFolder folder;
    const auto output = folder.file ("take.wav");
    ASSERT_TRUE (output.replaceWithText ("an earlier take"));

    auto options = demoOptions (folder, "take.wav");
    {
        PlainSynthAudioProcessor processor;
        const auto refused = renderToFile (options, processor);

        EXPECT_EQ (refused.exitCode, renderExit::failed);
        // The exact message includes the full path and the hint about --force.
        EXPECT_EQ (refused.error, output.getFullPathName() + " already exists (use --force to overwrite it)");
        EXPECT_EQ (output.loadFileAsString(), "an earlier take");
        // The refused run must leave no temporary file beside the existing take.
        EXPECT_EQ (folder.fileNames(), juce::StringArray ("take.wav"));
    }

    // The same options are reused with overwrite turned on, together with a new processor.
    options.overwrite = true;
    {
        PlainSynthAudioProcessor processor;
        const auto replaced = renderToFile (options, processor);

        ASSERT_EQ (replaced.exitCode, renderExit::ok) << replaced.error;
        const auto reader = openWav (output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, replaced.lengthInSamples);
        // Replacing the file still leaves only one name, so the temporary file was moved into
        // place and not left behind.
        EXPECT_EQ (folder.fileNames(), juce::StringArray ("take.wav"));
    }
}

TEST (RenderToFile, UnwritableOutputLeavesNoFileEvenWithForce)
{
    const RenderTestFolder folder;
    ASSERT_TRUE (folder.file ("plain-file").replaceWithText ("in the way"));
    ASSERT_TRUE (folder.file ("takes.wav").createDirectory());

    struct Case
    {
        juce::File output;
        const char* expectedError;
    };

    // A missing parent folder and a parent that is a plain file both report "does not exist". A
    // target that is a folder reports "is a folder", even though overwrite is set.
    for (const auto& c : std::vector<Case> { { folder.file ("no-such-folder/out.wav"), "does not exist" },
                                             { folder.file ("plain-file/out.wav"), "does not exist" },
                                             { folder.file ("takes.wav"), "is a folder" } })
    {
        SCOPED_TRACE (c.output.getFullPathName());
        auto options = demoOptions (folder);
        options.outputFile = c.output;
        options.overwrite = true;

        PlainSynthAudioProcessor processor;
        const auto result = renderToFile (options, processor);

        EXPECT_EQ (result.exitCode, renderExit::failed);
        EXPECT_TRUE (result.error.contains (c.expectedError)) << result.error;
        EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "plain-file", "takes.wav" }));
        // overwrite must not remove a folder that sits where the output should go.
        EXPECT_TRUE (folder.file ("takes.wav").isDirectory());
    }
}

//==============================================================================
TEST (RenderPendingWav, NothingAppearsUntilCommitAndAnAbandonedFileLeavesNoTrace)
{
    const RenderTestFolder folder;
    const auto target = folder.file ("out.wav");
    juce::AudioBuffer<float> block (2, 256);
    block.clear();

    {
        // The arguments are the target, the sample rate, 2 channels and 24 bits. open creates the
        // temporary file, and the target is touched only by commit.
        PendingWavFile pending (target, 48000.0, 2, 24);
        juce::String error;
        ASSERT_TRUE (pending.open (error)) << error;
        ASSERT_TRUE (pending.write (block, 256));

        // The data goes to a hidden file in the target's own folder, while the target stays
        // absent.
        EXPECT_TRUE (pending.getTemporaryFile().existsAsFile());
        EXPECT_TRUE (pending.getTemporaryFile().isHidden());
        EXPECT_EQ (pending.getTemporaryFile().getParentDirectory(), folder.folder);
        EXPECT_FALSE (target.exists());
    }

    // The object goes out of scope without commit, and the temporary file is gone with it.
    EXPECT_TRUE (folder.fileNames().isEmpty()) << folder.fileNames().joinIntoString (", ");
}

TEST (RenderPendingWav, CommitRefusesATargetThatAppearedMeanwhileUnlessOverwriting)
{
    const RenderTestFolder folder;
    const auto target = folder.file ("out.wav");
    juce::AudioBuffer<float> block (2, 100);
    block.clear();

    for (const auto overwrite : { false, true })
    {
        SCOPED_TRACE (overwrite);
        // The file is rewritten on each pass: it is kept in the first pass, then appears again to
        // be replaced in the second.
        ASSERT_TRUE (target.replaceWithText ("written by someone else"));
        juce::String error;

        {
            PendingWavFile pending (target, 8000.0, 2, 32);
            ASSERT_TRUE (pending.open (error)) << error;
            ASSERT_TRUE (pending.write (block, 100));
            // commit returns whether the target was written, so it must equal overwrite. The
            // target already exists when commit is called.
            EXPECT_EQ (pending.commit (overwrite, error), overwrite);
        }

        // Whether commit succeeds or refuses, the temporary file is removed and only out.wav
        // remains.
        EXPECT_EQ (folder.fileNames(), juce::StringArray ("out.wav"));

        if (overwrite)
        {
            const auto reader = openWav (target);
            ASSERT_NE (reader, nullptr);
            // The committed file holds exactly the 100 samples written.
            EXPECT_EQ (reader->lengthInSamples, 100);
        }
        else
        {
            EXPECT_EQ (target.loadFileAsString(), "written by someone else");
            EXPECT_TRUE (error.contains ("already exists")) << error;
        }
    }
}
