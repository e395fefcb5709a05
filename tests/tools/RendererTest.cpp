/*
 * Checks the offline rendering tools end to end: loading a Standard MIDI File into a RenderScore
 * with its merged events and tempo map, the built-in demo progression, the OfflineRenderer that
 * drives an AudioProcessor block by block into a sink, and the LevelMeter that adds up peaks and
 * RMS. RecordingProcessor is the processor these renders drive: it writes a constant hum, marks
 * each MIDI event's sample on the left channel and records the play-head start and length of every
 * block. That lets the tests compare where events land with the sample counts the renderer
 * promises. scoreWithEventsAt builds scores of bare note-ons at given seconds for those render
 * tests.
 */
#include "DemoProgression.h"
#include "LevelMeter.h"
#include "MidiFileLoading.h"
#include "OfflineRenderer.h"
#include "RenderTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
/** Records what a host hands it and marks every event's sample with 1 on the left channel. */
class RecordingProcessor : public juce::AudioProcessor
{
public:
    // Declares one enabled stereo output and no input, so the renderer's buffers have two
    // channels, as the render test checks.
    RecordingProcessor() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    // Keeps what the renderer prepared it with; isNonRealtime is read here because the render test
    // requires the non-realtime flag to be set before prepareToPlay, not only during processing.
    void prepareToPlay (double rate, int block) override
    {
        preparedRate = rate;
        preparedBlock = block;
        nonRealtimeWhenPrepared = isNonRealtime();
    }

    // Counts releases so tests can check the renderer releases exactly once, also when the sink
    // stops the render early.
    void releaseResources() override { ++releases; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Overwrites every channel first, so any sample without an event reads hum, which stays 0
        // unless a test sets it.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), hum, buffer.getNumSamples());

        // Dereferences the play head and its sample time without checks: the renderer must attach
        // a play head that reports a time for every block.
        const auto position = getPlayHead()->getPosition();
        blockStarts.push_back (*position->getTimeInSamples());
        blockLengths.push_back (buffer.getNumSamples());
        // Stays true only if every block reported playing; one stopped block turns it false for
        // good.
        playing = playing && position->getIsPlaying();

        for (const auto metadata : midi)
        {
            // Turns the block-relative position into an absolute sample by adding the block's
            // start from the play head.
            eventSamples.push_back (blockStarts.back() + metadata.samplePosition);
            // Two events on one sample set the same sample, so there can be fewer marked samples
            // than events; sample 200 appears once in the render test.
            buffer.setSample (0, metadata.samplePosition, 1.0f);
        }
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "recorder"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Snapshots of the renderer's calls, public so the tests can read them after render returns.
    double preparedRate = 0.0;
    int preparedBlock = 0;
    bool nonRealtimeWhenPrepared = false;
    bool playing = true;
    int releases = 0;
    // Written to every sample of every block; the silence test sets it to keep the output above or
    // below the silence threshold.
    float hum = 0.0f;
    // Block starts and absolute event samples, in call order.
    std::vector<juce::int64> blockStarts, eventSamples;
    std::vector<int> blockLengths;
};

// Builds a score of note-on 60 on channel 1 at each given second; lastEventSeconds is set to the
// latest time only when there is at least one event, otherwise it keeps RenderScore's default.
RenderScore scoreWithEventsAt (const std::vector<double>& seconds)
{
    RenderScore score;

    for (const auto time : seconds)
        score.events.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f).withTimeStamp (time));

    if (! seconds.empty())
        score.lastEventSeconds = score.events.getEndTime();

    return score;
}
} // namespace

//==============================================================================
TEST (RenderScore, MergesTracksInTimeOrderLeavesOutMetaEventsAndFollowsTheTempoMap)
{
    const RenderTestFolder folder;
    // The MIDI data is written to disk and read back, so the test also covers loadMidiFile.
    const auto path = folder.writeMidi ("tempo.mid", makeTempoChangeMidi());

    juce::MidiFile file;
    juce::String error;
    // Streams the error so a failure shows why the file was refused.
    ASSERT_TRUE (loadMidiFile (path, file, error)) << error;

    const auto score = RenderScore::fromMidiFile (file);

    // Three events remain after the tracks are merged; tempo and other meta events are not among
    // them.
    ASSERT_EQ (score.events.getNumEvents(), 3);
    const auto& first = score.events.getEventPointer (0)->message;
    const auto& second = score.events.getEventPointer (1)->message;
    const auto& third = score.events.getEventPointer (2)->message;

    EXPECT_TRUE (first.isNoteOn());
    EXPECT_DOUBLE_EQ (first.getTimeStamp(), 0.5);
    EXPECT_TRUE (second.isController());
    EXPECT_DOUBLE_EQ (second.getTimeStamp(), 2.0);
    EXPECT_TRUE (third.isNoteOff());
    EXPECT_DOUBLE_EQ (third.getTimeStamp(), 3.0);
    EXPECT_DOUBLE_EQ (score.lastEventSeconds, 3.0);

    // The tempo change at 1.0 s applies from exactly 1.0 s, so 0.99 still reads 120.
    EXPECT_DOUBLE_EQ (score.tempo.bpmAt (0.99), 120.0);
    EXPECT_DOUBLE_EQ (score.tempo.bpmAt (1.0), 60.0);
    // At 120 BPM a quarter lasts 0.5 s, so 0.5 s is 1.0 quarter; by 2.0 s the first second gives 2
    // quarters at 120 and the next second 1 at 60, making 3.0.
    EXPECT_DOUBLE_EQ (score.tempo.ppqAt (0.5), 1.0);
    EXPECT_DOUBLE_EQ (score.tempo.ppqAt (2.0), 3.0);

    const auto position = score.tempo.positionAt (2.5);
    EXPECT_TRUE (position.getIsPlaying());
    EXPECT_DOUBLE_EQ (*position.getTimeInSeconds(), 2.5);
    EXPECT_DOUBLE_EQ (*position.getBpm(), 60.0);
    // From 2.0 s at 60 BPM, half a second more adds 0.5 quarter to reach 3.5; in 3/4 bars start at
    // 0, 3 and 6 quarters, so the last bar began at 3.0.
    EXPECT_DOUBLE_EQ (*position.getPpqPosition(), 3.5);
    EXPECT_DOUBLE_EQ (*position.getPpqPositionOfLastBarStart(), 3.0);
    EXPECT_EQ (position.getTimeSignature()->numerator, 3);
    EXPECT_EQ (position.getTimeSignature()->denominator, 4);
}

TEST (RenderScore, FileWithoutTempoPlaysAt120InFourFour)
{
    juce::MidiMessageSequence track;
    // Timestamps are ticks here: 960 ticks at 480 per quarter is 2 quarters, which at the default
    // 120 BPM is 1.0 s.
    track.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f).withTimeStamp (960));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);

    const auto score = RenderScore::fromMidiFile (file);
    EXPECT_DOUBLE_EQ (score.lastEventSeconds, 1.0);

    const auto position = score.tempo.positionAt (1.25);
    EXPECT_DOUBLE_EQ (*position.getBpm(), 120.0);
    // 1.25 s at 120 BPM is 2.5 quarters; in the default 4/4 the first bar runs to 4, so the last
    // bar start is still 0.
    EXPECT_DOUBLE_EQ (*position.getPpqPosition(), 2.5);
    EXPECT_DOUBLE_EQ (*position.getPpqPositionOfLastBarStart(), 0.0);
    EXPECT_EQ (position.getTimeSignature()->numerator, 4);
}

TEST (RenderScore, RefusesWhatIsNotAReadableStandardMidiFile)
{
    const RenderTestFolder folder;

    // Each file fails differently: text without a MIDI header, a zero-length file, a directory
    // with a .mid name, a header followed by a bare track tag, and a path that does not exist.
    folder.file ("notes.txt").replaceWithText ("C E G, held for two bars\n");
    folder.file ("empty.mid").create();
    folder.file ("folder.mid").createDirectory();

    // A header that promises a track the file does not hold.
    juce::MemoryOutputStream truncated;
    // The header fields go out one byte at a time through writeByte; the track tag follows with
    // nothing after it.
    truncated.write ("MThd", 4);
    for (const auto byte : { 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xe0 })
        truncated.writeByte (static_cast<char> (byte));
    truncated.write ("MTrk", 4);
    folder.file ("truncated.mid").replaceWithData (truncated.getData(), truncated.getDataSize());

    for (const auto* name : { "notes.txt", "empty.mid", "folder.mid", "truncated.mid", "missing.mid" })
    {
        SCOPED_TRACE (name);
        juce::MidiFile file;
        juce::String error;

        // Every failure must name the full path and leave the MidiFile without tracks, so a caller
        // can report the file and never renders a half-read score.
        EXPECT_FALSE (loadMidiFile (folder.file (name), file, error));
        EXPECT_TRUE (error.contains (folder.file (name).getFullPathName())) << error;
        EXPECT_EQ (file.getNumTracks(), 0);
    }
}

//==============================================================================
TEST (RenderDemo, IsAPadProgressionWithVoiceLeadingAndAHeldLastNote)
{
    // The demo is built in memory and passed through fromMidiFile, the same path a loaded file
    // takes.
    const auto score = RenderScore::fromMidiFile (createDemoProgression());

    EXPECT_GE (score.lastEventSeconds, 12.0);
    EXPECT_LE (score.lastEventSeconds, 16.0);
    EXPECT_DOUBLE_EQ (score.tempo.bpmAt (0.0), 80.0);

    // Maps each note number to its start time while it is held; a second note-on for a note
    // already in it fails the test.
    std::map<int, double> sounding;             // note -> start
    std::set<double> chordStarts;
    std::set<int> velocities;
    std::vector<std::pair<double, double>> notes; // start, end
    int mostAtOnce = 0;

    // Events arrive in time order, so each note-off pairs with the open note-on of the same
    // number.
    for (const auto* holder : score.events)
    {
        const auto& message = holder->message;
        ASSERT_TRUE (message.isNoteOnOrOff());

        if (message.isNoteOn())
        {
            EXPECT_EQ (sounding.count (message.getNoteNumber()), 0u) << "note struck twice";
            sounding[message.getNoteNumber()] = message.getTimeStamp();
            chordStarts.insert (message.getTimeStamp());
            velocities.insert (message.getVelocity());
            // Counted after the insert, so it includes the note just struck.
            mostAtOnce = juce::jmax (mostAtOnce, static_cast<int> (sounding.size()));
        }
        else
        {
            ASSERT_EQ (sounding.count (message.getNoteNumber()), 1u) << "note-off without note-on";
            notes.emplace_back (sounding[message.getNoteNumber()], message.getTimeStamp());
            sounding.erase (message.getNoteNumber());
        }
    }

    EXPECT_TRUE (sounding.empty()) << "every note ends";
    // At least four distinct onset times means at least four chord changes; four distinct
    // velocities shows the dynamics vary.
    EXPECT_GE (chordStarts.size(), 4u);
    EXPECT_GE (velocities.size(), 4u);
    EXPECT_LE (mostAtOnce, 8);

    // Common tones are held across chord changes: some note outlasts several chords.
    const auto longest = std::max_element (notes.begin(), notes.end(), [] (auto a, auto b) { return a.second - a.first < b.second - b.first; });
    // The comparator ranks notes by end minus start; the longest must span at least 6 s.
    EXPECT_GE (longest->second - longest->first, 6.0);

    // The last note is held alone for a while after the others have ended.
    std::vector<double> ends;
    // Gathers every note's end so the latest and second-latest can be compared after sorting.
    for (const auto& note : notes)
        ends.push_back (note.second);
    std::sort (ends.begin(), ends.end());
    // The latest note end is also the score's last event, so this held note sets the render
    // length.
    EXPECT_DOUBLE_EQ (ends.back(), score.lastEventSeconds);
    // The last note must end at least one second after the second-latest end.
    EXPECT_GE (ends.back() - ends[ends.size() - 2], 1.0);
}

//==============================================================================
TEST (OfflineRender, HandsEveryEventToItsSampleWhateverTheBlockSize)
{
    // At 1000 Hz the times below fall on samples 0, 101 (rounded), 200 twice and 1999.
    const auto score = scoreWithEventsAt ({ 0.0, 0.1005, 0.2, 0.2, 1.999 });
    // 0.1005 s at 1000 Hz is 100.5 samples, rounded to 101; both events at 0.2 s stay in the list.
    const std::vector<juce::int64> expectedSamples { 0, 101, 200, 200, 1999 };

    // Sizes 1, 100 and 101 put events on or next to block edges, and 8192 covers the whole render
    // in one short block.
    for (const auto blockSize : { 1, 64, 100, 101, 512, 8192 })
    {
        SCOPED_TRACE (blockSize);
        RecordingProcessor processor;
        OfflineRenderer renderer (score, { 1000.0, blockSize, 0.5 });
        // The last event at sample 1999 plus a 0.5 s tail of 500 samples gives 2499.
        ASSERT_EQ (renderer.getLengthInSamples(), 2499);

        std::vector<float> left;
        std::vector<juce::int64> progress;

        // The sink copies only numSamples from each block, since the last block can be shorter
        // than the buffer.
        const auto completed = renderer.render (processor,
                                                [&] (const juce::AudioBuffer<float>& block, int numSamples)
                                                {
                                                    EXPECT_EQ (block.getNumChannels(), 2);
                                                    left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + numSamples);
                                                    return true;
                                                },
                                                [&] (juce::int64 done, juce::int64 total)
                                                {
                                                    EXPECT_EQ (total, 2499);
                                                    progress.push_back (done);
                                                });

        EXPECT_TRUE (completed);
        EXPECT_EQ (processor.preparedRate, 1000.0);
        EXPECT_EQ (processor.preparedBlock, blockSize);
        EXPECT_TRUE (processor.nonRealtimeWhenPrepared);
        EXPECT_TRUE (processor.playing);
        EXPECT_EQ (processor.releases, 1);
        // The renderer detaches its play head when done, so the processor keeps no pointer to it.
        EXPECT_EQ (processor.getPlayHead(), nullptr);
        EXPECT_EQ (processor.eventSamples, expectedSamples);

        ASSERT_EQ (left.size(), 2499u);
        std::vector<juce::int64> marked;
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f)
                marked.push_back (static_cast<juce::int64> (i));
        // The pair of events at 200 marks one sample, so five events give four marks.
        EXPECT_EQ (marked, (std::vector<juce::int64> { 0, 101, 200, 1999 }));

        // Full blocks at the prepared size, each starting where the last ended; only the last is short.
        juce::int64 expectedStart = 0;
        for (size_t i = 0; i < processor.blockLengths.size(); ++i)
        {
            EXPECT_EQ (processor.blockStarts[i], expectedStart);
            if (i + 1 < processor.blockLengths.size())
            {
                EXPECT_EQ (processor.blockLengths[i], blockSize);
            }
            expectedStart += processor.blockLengths[i];
        }
        EXPECT_EQ (expectedStart, 2499);
        // With 512 the render is four full blocks and a last one of 2499 % 512 = 451 samples; a
        // size that divides 2499, such as 1, leaves a full last block.
        EXPECT_EQ (processor.blockLengths.back(), 2499 % blockSize == 0 ? blockSize : 2499 % blockSize);
        ASSERT_FALSE (progress.empty());
        // Progress ends with the whole length reported as done.
        EXPECT_EQ (progress.back(), 2499);
    }
}

TEST (OfflineRender, LengthIsTheLastEventPlusTheTailAndAlwaysHoldsTheLastEvent)
{
    // Events and tail in seconds, expected length in samples at 1000 Hz.
    struct Case
    {
        std::vector<double> events;
        double tail;
        juce::int64 expectedLength;
    };

    // Length is the last event plus the tail but never less than the last event's sample plus one:
    // an event at 1.0 s with no tail gives 1001, and 1.5 s plus 0.0004 s is 1500.4 samples yet
    // gives 1501 to hold sample 1500; with no events the tail alone counts.
    for (const auto& c : std::vector<Case> { { { 1.0 }, 2.0, 3000 },
                                             { { 1.0 }, 0.0, 1001 },
                                             { { 0.0 }, 0.0, 1 },
                                             { {}, 2.0, 2000 },
                                             { {}, 0.0, 0 },
                                             { { 0.25, 1.5 }, 0.0004, 1501 } })
    {
        const auto score = scoreWithEventsAt (c.events);
        const OfflineRenderer renderer (score, { 1000.0, 64, c.tail });
        EXPECT_EQ (renderer.getLengthInSamples(), c.expectedLength) << c.events.size() << " events, tail " << c.tail;
    }
}

TEST (OfflineRender, WaitingForSilenceEndsHalfASecondAfterTheLastSoundAndNeverBeforeTheLastEvent)
{
    // At 1000 Hz the recorder sounds one sample at each event; the render stops at the first
    // block end half a second (500 samples) of silence after the last event's sample.
    struct Case
    {
        std::vector<double> events;
        float hum; // added to every sample: above -90 dBFS it never falls silent
        juce::int64 expectedLength;
    };

    // With events at 0 and 2.0 s the last sound is sample 2000, so silence from 2001 plus 500 is
    // 2501, rounded up to the block end 2560; with no events 500 rounds up to 512; a hum of 1e-4
    // is -80 dBFS and keeps the render going to the 31000-sample limit.
    for (const auto& c : std::vector<Case> { { { 1.0 }, 0.0f, 1536 },        // quiet from 1001: 1500 rounds up to 1536
                                             { { 0.0, 2.0 }, 0.0f, 2560 },   // silent long before the last event
                                             { {}, 0.0f, 512 },              // nothing at all: half a second
                                             { { 1.0 }, 1.0e-4f, 31000 },    // never silent: 30 s after the last event
                                             { { 1.0 }, 1.0e-5f, 1536 } })   // -100 dBFS is silence
    {
        SCOPED_TRACE (juce::String (c.events.size()) + " events, hum " + juce::String (c.hum));
        const auto score = scoreWithEventsAt (c.events);
        RecordingProcessor processor;
        processor.hum = c.hum;
        // The trailing true makes render stop on silence; getLengthInSamples still reports the
        // upper bound of 30 s after the last event, as checked next.
        RenderSettings settings { 1000.0, 64, 0.0, true };
        OfflineRenderer renderer (score, settings);
        EXPECT_EQ (renderer.getLengthInSamples(), std::llround (((c.events.empty() ? 0.0 : c.events.back()) + 30.0) * 1000.0));

        juce::int64 written = 0, lastDone = 0, lastTotal = 0;
        EXPECT_TRUE (renderer.render (processor, [&] (const juce::AudioBuffer<float>&, int n) { written += n; return true; },
                                      [&] (juce::int64 done, juce::int64 total) { lastDone = done, lastTotal = total; }));
        EXPECT_EQ (written, c.expectedLength);
        // getSamplesRendered reports the shortened length, while getLengthInSamples keeps the
        // upper bound.
        EXPECT_EQ (renderer.getSamplesRendered(), c.expectedLength);
        EXPECT_EQ (lastDone, c.expectedLength);
        EXPECT_EQ (lastTotal, c.expectedLength); // the progress ends at 100 %
    }
}

TEST (OfflineRender, StopsWhenTheSinkRefusesAndStillReleasesTheProcessor)
{
    const auto score = scoreWithEventsAt ({ 1.0 });
    RecordingProcessor processor;
    // An event at 1 s plus a 1 s tail is 2000 samples, rendered in blocks of 100.
    OfflineRenderer renderer (score, { 1000.0, 100, 1.0 });
    int blocksSeen = 0;

    // The sink accepts the first block and refuses the second; render returns false because it did
    // not finish.
    EXPECT_FALSE (renderer.render (processor, [&] (const juce::AudioBuffer<float>&, int) { return ++blocksSeen < 2; }));
    EXPECT_EQ (blocksSeen, 2);
    // No block is processed after the refusal.
    EXPECT_EQ (processor.blockLengths.size(), 2u);
    EXPECT_EQ (processor.releases, 1);
    EXPECT_EQ (processor.getPlayHead(), nullptr);
}

//==============================================================================
TEST (RenderLevelMeter, MeasuresPeakAndRmsPerChannelAcrossBlocks)
{
    // Four periods of a 100-sample sine at amplitude 0.5 on the left, and a single sample of -0.25
    // on the right.
    juce::AudioBuffer<float> buffer (2, 400);
    buffer.clear();

    for (int i = 0; i < 400; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (i) / 100.0f));

    buffer.setSample (1, 10, -0.25f);

    LevelMeter meter (2);
    meter.add (buffer, 400);

    // The second add passes only the first 100 samples, one sine period, with a NaN on the left
    // and an infinity on the right.
    buffer.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (1, 10, 0.0f);
    meter.add (buffer, 100);

    EXPECT_EQ (meter.getNumSamples(), 500);
    // Non-finite samples are counted here and left out of peak and power, yet still count among
    // the 500 samples: the right channel's RMS is the single 0.0625 square over 500, and its peak
    // ignores the infinity.
    EXPECT_EQ (meter.getNumNonFiniteSamples(), 2);
    EXPECT_NEAR (meter.getPeak (0), 0.5f, 1.0e-6f);
    // Five whole periods give the sine RMS of 0.5 / √2; the NaN sample's missing square moves it
    // far less than the tolerance.
    EXPECT_NEAR (meter.getRms (0), 0.5 / std::sqrt (2.0), 1.0e-3);
    EXPECT_FLOAT_EQ (meter.getPeak (1), 0.25f);
    EXPECT_NEAR (meter.getRms (1), std::sqrt (0.0625 / 500.0), 1.0e-9);
    // 20 · log10 (0.5) ≈ -6.02 and 20 · log10 (0.354) ≈ -9.03, printed with one decimal.
    EXPECT_EQ (LevelMeter::formatDecibels (meter.getPeak (0)), "-6.0");
    EXPECT_EQ (LevelMeter::formatDecibels (meter.getRms (0)), "-9.0");
}

TEST (RenderLevelMeter, SilenceAndNothingReadMinusInfinity)
{
    const LevelMeter unused (2);
    // With no samples the RMS is 0, not the result of a division by zero.
    EXPECT_EQ (unused.getRms (0), 0.0);

    // Zero, negative zero and NaN all print as -inf rather than as a number.
    for (const auto gain : { 0.0, -0.0, std::nan ("") })
        EXPECT_EQ (LevelMeter::formatDecibels (gain), "-inf");

    EXPECT_EQ (LevelMeter::formatDecibels (1.0), "0.0");
    EXPECT_EQ (LevelMeter::formatDecibels (2.0), "6.0");
}
