// The global stages in the block callback: arpeggiator, tempo, space effects, LFO indicator.
#include "engine/SharedTempo.h"
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"
#include "voice/SynthVoiceMPE.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
std::set<int> soundingNotes (PlainSynthAudioProcessor& processor)
{
    std::set<int> notes;
    processor.synth.forEachVoice ([&] (gin::SynthesiserVoice& voice)
                                  {
                                      if (voice.isActive())
                                          notes.insert (voice.getCurrentlyPlayingNote().initialNote);
                                  });
    return notes;
}

/** One key held, "up" with ST jump +12 at "1/8": the steps play 60, then 72, which no key sends. */
void setUpJumpingArpeggio (ProcessorHarness& harness)
{
    harness.set (Param::arpon, 1.0f);
    harness.set (Param::arpmode, 0.0f);
    harness.set (Param::arprate, 6.0f);
    harness.set (Param::arpjump, 12.0f);
    harness.set (Param::sustain1, 1.0f);
}

struct TempoFile : ::testing::Test
{
    void SetUp() override { sharedTempo::file().getParentDirectory().createDirectory(); }
    void TearDown() override { sharedTempo::file().deleteFile(); }
};
} // namespace

TEST (ProcessorStages, ArpeggiatedKeySoundsOnlyOnTheSteps)
{
    ProcessorHarness harness (48000.0, 500);
    setUpJumpingArpeggio (harness);

    // The voices hear the steps, not the key: the key press restarts the clock, and its first
    // step comes one step later.
    const auto first = harness.render (ProcessorHarness::noteOn (60), 500);
    EXPECT_EQ (measure::peak (first), 0.0f);
    EXPECT_TRUE (soundingNotes (harness.processor()).empty());

    // 120 BPM internal clock, "1/8": steps 12000 samples apart; the second step is transposed.
    harness.render ({}, 11500);
    EXPECT_EQ (soundingNotes (harness.processor()), std::set<int> { 60 });
    harness.render ({}, 11500);
    EXPECT_EQ (soundingNotes (harness.processor()).count (72), 0u);
    harness.render ({}, 1500);
    EXPECT_EQ (soundingNotes (harness.processor()).count (72), 1u);
}

TEST_F (TempoFile, UnusableSharedTempiStillGiveTheClockAFiniteStep)
{
    const std::pair<const char*, double> cases[] = {
        { "0", 120.0 }, { "-5", 120.0 }, { "abc", 120.0 }, { "1e30", 1000.0 }, { "", 120.0 }, { "95.5", 95.5 },
    };

    for (const auto& [text, usable] : cases)
    {
        ASSERT_TRUE (sharedTempo::file().replaceWithText (text));
        ProcessorHarness harness (48000.0, 500);
        harness.processor().setStateInformation (nullptr, 0);
        EXPECT_EQ (harness.processor().currentTransport().internalBpm, usable) << "file holding '" << text << "'";

        // The clock runs: the transposed second step arrives within two steps at that tempo.
        setUpJumpingArpeggio (harness);
        const auto stepSamples = static_cast<int> (std::ceil (48000.0 * 60.0 / (usable * 4.0) * 2.0));
        const auto audio = harness.render (ProcessorHarness::noteOn (60), 2 * stepSamples + 1000);
        EXPECT_TRUE (measure::allFinite (audio));
        EXPECT_EQ (soundingNotes (harness.processor()).count (72), 1u) << "file holding '" << text << "'";
    }
}

TEST (ProcessorStages, HostTempoIsGuardedToo)
{
    PlainSynthAudioProcessor processor;

    for (const auto bpm : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        processor.hostBpm = bpm;
        EXPECT_EQ (processor.currentTransport().hostBpm, 120.0);
    }
}

TEST (ProcessorStages, SpaceEffectsSwitchedOffKeepTheirTailAndReleaseClearsIt)
{
    ProcessorHarness harness;
    harness.set (Param::fxon, 1.0f);
    harness.set (Param::mix, 1.0f);
    harness.set (Param::delay, 1.0f);
    harness.set (Param::regen, 0.8f);
    harness.set (Param::release1, 0.01f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 57), 2400);
    harness.render (midi, 4800);

    // Off: the voices have ended and nothing of the echoes is heard.
    harness.set (Param::fxon, 0.0f);
    const auto off = harness.render ({}, 9600);
    EXPECT_LT (measure::peak (off), 1.0e-4f);

    // On again: the echoes resume from where they stopped.
    harness.set (Param::fxon, 1.0f);
    const auto resumed = harness.render ({}, 9600);
    EXPECT_GT (measure::peak (resumed), 1.0e-3f);

    harness.processor().releaseResources();
    harness.processor().prepareToPlay (harness.sampleRate, harness.blockSize);
    const auto afterRelease = harness.render ({}, 9600);
    EXPECT_LT (measure::peak (afterRelease), 1.0e-5f);
}

TEST (ProcessorStages, LfoIndicatorFollowsTheWaveAndRateAndRestsWhenOff)
{
    ProcessorHarness harness (48000.0, 480);
    harness.render ({}, 4800);
    EXPECT_EQ (harness.processor().lfoIndicatorValue.load(), 0.0f);

    // It ran while off, at the lowest rate (0.1 Hz); now a sine at 0.1 * 100^0.5 = 1 Hz,
    // advanced by every block's length.
    LFO reference (48000.0f);
    reference.setRate (0.1f);

    for (int i = 0; i < 4800; ++i)
        reference.tick();

    harness.set (Param::lfowave, 0.25f);
    harness.set (Param::lforate, 0.5f);
    reference.setRate (1.0f);
    reference.setWave (1);

    for (int block = 0; block < 10; ++block)
    {
        harness.render ({}, 480);
        auto expected = 0.0f;

        for (int i = 0; i < 480; ++i)
            expected = reference.tick();

        EXPECT_NEAR (harness.processor().lfoIndicatorValue.load(), expected, 1.0e-6f) << "block " << block;
    }

    EXPECT_NE (harness.processor().lfoIndicatorValue.load(), 0.0f);
}
