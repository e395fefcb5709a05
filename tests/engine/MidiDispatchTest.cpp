// Every MIDI event reaches the voices once, at its own sample, whatever the host's block size.
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

namespace
{
/** First sample of the left channel that is not exactly zero, or -1. */
int firstSound (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) != 0.0f)
            return i;

    return -1;
}

/** Noise off and no random LFO: the same MIDI must then give the same samples. */
void makeRepeatable (ProcessorHarness& harness)
{
    harness.set (Param::ss1, 0.0f);
    harness.set (Param::lfowave, 0.0f);
}
} // namespace

TEST (MidiDispatch, ANoteSoundsFromItsOwnSampleAtEveryBlockSize)
{
    // Sample 300 of the third 512-sample block: mid-block for 64 and 512, in the first 4096.
    constexpr int noteSample = 2 * 512 + 300;

    for (const auto blockSize : { 1, 64, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        ProcessorHarness harness (48000.0, blockSize);
        makeRepeatable (harness);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), noteSample);
        const auto audio = harness.render (midi, 8192);

        const auto onset = firstSound (audio);
        EXPECT_GE (onset, noteSample - 1);
        EXPECT_LE (onset, noteSample + 1);
    }
}

TEST (MidiDispatch, OneNoteOnTakesOneVoice)
{
    for (const auto position : { 0, 300 })
    {
        ProcessorHarness harness;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), position);
        harness.render (midi, 512);
        EXPECT_EQ (harness.activeVoices(), 1) << "note-on at " << position;

        // Its note-off releases that voice, which then falls silent.
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
        harness.render (off, 48000);
        EXPECT_EQ (harness.activeVoices(), 0);
    }
}

TEST (MidiDispatch, RendersMatchAtBlockSizesOneAnd512)
{
    // Chords and single notes that start and stop inside blocks, some sharing a sample.
    struct Note
    {
        int note, on, off;
    };

    const Note notes[] = { { 48, 123, 40000 }, { 55, 123, 30001 }, { 60, 2999, 20500 }, { 64, 13111, 60000 },
                           { 67, 22333, 47001 }, { 72, 40000, 66000 }, { 43, 60000, 80000 }, { 79, 67011, 86000 } };
    juce::MidiBuffer midi;

    for (const auto& n : notes)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, n.note, static_cast<juce::uint8> (40 + n.note)), n.on);
        midi.addEvent (juce::MidiMessage::noteOff (1, n.note), n.off);
    }

    constexpr double rate = 48000.0;
    constexpr int length = 2 * 48000;
    ProcessorHarness single (rate, 1), blocked (rate, 512);

    // Eight voices (32 voice objects): every block pushes the settings into each, which a
    // block of one sample makes the dearest part of the render.
    for (auto* harness : { &single, &blocked })
    {
        makeRepeatable (*harness);
        harness->set (Param::numvoices, 8.0f);
    }

    const auto x = measure::samples (single.render (midi, length), 0);
    const auto y = measure::samples (blocked.render (midi, length), 0);
    ASSERT_GT (measure::rms (y), 0.01);
    EXPECT_LT (measure::differenceDb (x, y), -100.0);
}
