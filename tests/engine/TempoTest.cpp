/*
 * Tests the tempo file that processor instances share, and the host transport handling of
 * PlainSynthAudioProcessor. Saving state writes internalBpm into that file and loading state reads
 * it back, so the last instance to save sets the tempo for any instance that loads afterwards. A
 * load without the file gives 120. The earlier location is read when the new one is missing, and
 * the new one wins when both exist. The fixture deletes the file before and after each test, so no
 * test sees another test's tempo. The transport tests drive processBlock through a scripted play
 * head with a full position, a partial position or none, and check what the processor keeps and
 * publishes.
 */
#include "engine/DataFolder.h"
#include "engine/PlainSynthAudioProcessor.h"
#include "engine/SharedTempo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A play head a test can steer; nullopt stands for a host that gives no position. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    // Returns whatever the test last stored; an empty Optional is the case of a block with no host
    // position.
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};

// Runs one 256-sample stereo block with no MIDI, which makes the processor read the play head and,
// while the transport runs, moves its own position by 256 samples.
void processOneBlock (PlainSynthAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

struct SharedTempoFile : ::testing::Test
{
    void SetUp() override
    {
        // Starting without the file makes the 120 default and the fallback to the earlier location
        // observable; the parent folder is created so that a save can succeed.
        sharedTempo::file().deleteFile();
        sharedTempo::file().getParentDirectory().createDirectory();
    }
    void TearDown() override { sharedTempo::file().deleteFile(); }
};
} // namespace

TEST_F (SharedTempoFile, LivesBesideTheProductFolderUnderItsHistoricName)
{
    EXPECT_EQ (sharedTempo::file().getFullPathName(), juce::File ("~/.config/Kestrune Data/internalBPMShared.txt").getFullPathName());
}

TEST_F (SharedTempoFile, AnEarlierVersionsFileIsReadWhereTheNewPlaceHasNone)
{
    // Only the earlier copy exists at this point, because SetUp removed the file at the new
    // location.
    const juce::File legacy (legacyMakerDataPath ("internalBPMShared.txt"));
    legacy.getParentDirectory().createDirectory();
    ASSERT_TRUE (legacy.replaceWithText ("77.25"));

    PlainSynthAudioProcessor processor;
    // A null, zero-size state still reads the tempo file, so this load takes 77.25 from the
    // earlier location.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.internalBpm.load(), 77.25f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (sharedTempo::file().loadFileAsString(), "77.25") << "the next save writes the new place";
    EXPECT_EQ (legacy.loadFileAsString(), "77.25") << "and leaves the old file alone";

    ASSERT_TRUE (sharedTempo::file().replaceWithText ("101"));
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.internalBpm.load(), 101.0f) << "the new place wins";
    legacy.getParentDirectory().deleteRecursively();
}

TEST_F (SharedTempoFile, StateLoadWithoutAFileGivesOneHundredTwenty)
{
    PlainSynthAudioProcessor processor;
    // A non-default tempo set first ensures that the expected 120 comes from the load and not from
    // construction.
    processor.internalBpm = 87.0f;
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.internalBpm.load(), 120.0f);
}

TEST_F (SharedTempoFile, RoundTripsWithTwoDecimals)
{
    ASSERT_TRUE (sharedTempo::file().replaceWithText ("95.5"));

    PlainSynthAudioProcessor processor;
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.internalBpm.load(), 95.5f);

    // Deleting the file shows that the save creates it again; 95.5 is written with two decimals,
    // as 95.50.
    sharedTempo::file().deleteFile();
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (sharedTempo::file().loadFileAsString(), "95.50");
}

TEST_F (SharedTempoFile, TheLastInstanceToSaveDefinesTheTempo)
{
    PlainSynthAudioProcessor first, second;
    first.internalBpm = 100.0f;
    second.internalBpm = 133.25f;

    juce::MemoryBlock state;
    // Both saves write the same shared file, so the second save replaces 100 with 133.25 and the
    // first instance then loads 133.25.
    first.getStateInformation (state);
    second.getStateInformation (state);
    first.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (first.internalBpm.load(), 133.25f);
}

TEST_F (SharedTempoFile, ReadsTheLeadingNumberUnchecked)
{
    // The file is outside input: whatever it holds is loaded as is; the consumers guard it.
    const std::pair<const char*, float> cases[] = {
        { "0", 0.0f }, { "-5", -5.0f }, { "abc", 0.0f }, { "1e30", 1.0e30f }, { "", 0.0f }, { "  140.25 bpm", 140.25f },
    };

    for (const auto& [text, expected] : cases)
    {
        ASSERT_TRUE (sharedTempo::file().replaceWithText (text));
        // The leading number is parsed as is: text without a number gives 0, leading spaces and a
        // trailing unit are skipped, and 1e30 passes through unchanged.
        EXPECT_EQ (sharedTempo::load (sharedTempo::file()), expected) << "file holding '" << text << "'";
    }
}

TEST_F (SharedTempoFile, WhatIsNotASmallRegularFileCountsAsNoFileAndIsNeverReplaced)
{
    const auto file = sharedTempo::file();
    const auto path = file.getFullPathName().toRawUTF8();

    const std::pair<const char*, std::function<void()>> cases[] = {
        { "a folder", [&] { file.createDirectory(); } },
        { "a named pipe", [&] { mkfifo (path, 0644); } },
        { "a link to /dev/zero", [&] { symlink ("/dev/zero", path); } },
        { "a huge file", [&] { file.replaceWithText ("95.5" + juce::String::repeatedString (" ", 100000)); } },
    };

    for (const auto& [label, make] : cases)
    {
        SCOPED_TRACE (label);
        // Each case puts a folder, a pipe, a link or an oversized regular file at the path before
        // load and save are tried.
        make();
        struct stat before {}, after {};
        // lstat describes the object itself rather than the target of a link, so the inode
        // comparison below notices if the link is replaced.
        lstat (path, &before);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        EXPECT_EQ (sharedTempo::load (file), 120.0f);

        // The huge file is regular, so only the folder, the pipe and the link are checked for a
        // refused save and an unchanged inode.
        if (! S_ISREG (before.st_mode))
        {
            EXPECT_EQ (sharedTempo::save (file, 95.5f), sharedTempo::SaveResult::writeFailed);
            lstat (path, &after);
            EXPECT_EQ (after.st_ino, before.st_ino) << "replaced by a regular file";
        }

        // Opening a pipe with no writer can block, and /dev/zero can be read without end; the
        // one-second bound catches a load or save that does either.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        file.deleteRecursively();
    }
}

TEST_F (SharedTempoFile, SaveThatCannotCreateTheFileTellsTheUserAndKeepsTheState)
{
    PlainSynthAudioProcessor processor;
    const auto makerFolder = sharedTempo::file().getParentDirectory();
    // A regular file where the folder belongs makes creating the tempo file impossible.
    ASSERT_TRUE (makerFolder.deleteRecursively());
    ASSERT_TRUE (makerFolder.replaceWithText ("a file where the folder should be"));

    const NoDisplay headless;
    const LogCapture log;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The state block is still produced although the tempo file could not be written, and the log
    // line names the file.
    EXPECT_GT (state.getSize(), 9u);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Cannot save internalBPMShared.txt"));

    // Removes the blocking file so that later tests can create the folder again.
    makerFolder.deleteFile();
}

TEST (Transport, PublishesTheHostPositionAndKeepsThePlayStateWithoutOne)
{
    PlainSynthAudioProcessor processor;
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (97.0);
    info.setPpqPosition (12.5);
    info.setTimeInSamples (480000);
    info.setIsPlaying (true);
    playHead.position = info;
    // With a full position, the processor copies bpm, ppq, sample time and play state, and
    // publishes bpm and play state in atomics.
    processOneBlock (processor);

    EXPECT_EQ (processor.hostBpm, 97.0);
    EXPECT_EQ (processor.hostPpq, 12.5);
    EXPECT_EQ (processor.hostTimeInSamples, 480000);
    EXPECT_EQ (processor.publishedHostBpm.load(), 97.0f);
    EXPECT_TRUE (processor.publishedIsPlaying.load());

    // With no position at all, the last play state and tempo stay published.
    playHead.position = {};
    processOneBlock (processor);
    EXPECT_TRUE (processor.hostIsPlaying);
    EXPECT_TRUE (processor.publishedIsPlaying.load());
    EXPECT_EQ (processor.publishedHostBpm.load(), 97.0f);

    // A position without a tempo keeps the last tempo but takes the play state.
    playHead.position = juce::AudioPlayHead::PositionInfo {};
    processOneBlock (processor);
    EXPECT_FALSE (processor.publishedIsPlaying.load());
    EXPECT_EQ (processor.hostBpm, 97.0);

    // Detaches the local play head before it is destroyed.
    processor.setPlayHead (nullptr);
}

TEST (Transport, ARunningTransportMovesOnWhileTheHostIsSilentAndAStoppedOneStays)
{
    // An LV2 host sends the position only when the transport changes.
    PlainSynthAudioProcessor processor;
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    // At 44100 Hz and 120 bpm a quarter note lasts 22050 samples, so a 256-sample block moves ppq
    // by about 0.0116.
    const auto samplesPerQuarter = 44100.0 * 60.0 / 120.0;

    for (const auto playing : { true, false })
    {
        SCOPED_TRACE (playing);
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (2.0);
        info.setTimeInSamples (1000);
        info.setIsPlaying (playing);
        playHead.position = info;
        // One block with a position sets the reference point; the blocks that follow get no
        // position.
        processOneBlock (processor);

        playHead.position = {};

        for (int block = 1; block <= 3; ++block)
        {
            processOneBlock (processor);
            // While playing, each silent block moves time by 256 samples, so block 3 ends at 1000
            // + 768; while stopped, time and ppq stay where they are.
            const auto moved = playing ? 256 * block : 0;
            EXPECT_EQ (processor.hostTimeInSamples, 1000 + moved);
            EXPECT_NEAR (processor.hostPpq, 2.0 + moved / samplesPerQuarter, 1.0e-9);
        }
    }

    processor.setPlayHead (nullptr);
}
