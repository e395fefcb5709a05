// The voice engine through the processor, measured on rendered audio.
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
// The velocity is on the 0 to 1 scale, with 1.0 as the default.
juce::MidiBuffer heldNote (int note, float velocity = 1.0f)
{
    return ProcessorHarness::noteOn (note, velocity);
}

/** Mode 1, Width 0, Mod Mix 0: the oscillator should give the carrier sine. */
void makePureSine (ProcessorHarness& harness)
{
    // Attack and decay stay at their defaults, so the tests below measure only from 24000 samples
    // on.
    harness.set (Param::md1, 1.0f);
    harness.set (Param::hr1, 0.0f);
    harness.set (Param::pl1, 0.0f);
    harness.set (Param::sustain1, 1.0f);
}

double hz (int note)
{
    // Note 57 gives 220 Hz; each semitone multiplies by the twelfth root of 2.
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

/** Gain of the output stage's fixed filters and its default high-pass at 48 kHz. */
double outputStageResponse (double frequency)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    // Three stages multiply: a 12 kHz low-pass at Q 0.707, a 2 kHz peak at Q 0.1 with gain 0.5,
    // and a 40 Hz high-pass at Q 0.1.
    return Coefficients::makeLowPass (48000.0, 12000.0f, 0.70710678f)->getMagnitudeForFrequency (frequency, 48000.0)
         * Coefficients::makePeakFilter (48000.0, 2000.0f, 0.1f, 0.5f)->getMagnitudeForFrequency (frequency, 48000.0)
         * Coefficients::makeHighPass (48000.0, 40.0f, 0.1f)->getMagnitudeForFrequency (frequency, 48000.0);
}
} // namespace

TEST (VoiceRender, ModeOneWithoutWidthOrMixIsASineAtTheNotePitch)
{
    // Both oversampling settings must give the same clean sine.
    for (const auto oversampled : { 1.0f, 0.0f })
    {
        ProcessorHarness harness;
        makePureSine (harness);
        harness.set (Param::oversmpld, oversampled);

        const auto audio = harness.render (heldNote (57), 48000);
        // 24000 and 19200 samples are 0.5 s and 0.4 s at 48 kHz.
        const auto start = 24000, length = 19200; // after the attack

        // zero crossings over 0.4 s: well inside a cent
        const auto steady = measure::samples (audio, 0, start, length);
        EXPECT_NEAR (measure::risingCrossingFrequency (steady, 48000.0), hz (57), 0.05) << oversampled;
        EXPECT_LT (measure::harmonicDistortion (steady, 48000.0, hz (57)), 0.001) << oversampled;
        EXPECT_GT (measure::rms (steady), 0.05);
    }
}

TEST (VoiceRender, WidthModMixAndTrackingModesShapeTheWave)
{
    struct Case
    {
        float mode, width, mix;
    };

    // mode 0 at width 0 still gates the carrier with its fixed-frequency modulator
    for (const auto& c : { Case { 1.0f, 0.6f, 0.0f }, Case { 1.0f, 0.4f, 0.5f }, Case { 0.0f, 0.0f, 0.0f }, Case { 2.0f, 0.3f, 0.3f } })
    {
        ProcessorHarness harness;
        makePureSine (harness);
        harness.set (Param::md1, c.mode);
        harness.set (Param::hr1, c.width);
        harness.set (Param::pl1, c.mix);

        const auto audio = harness.render (heldNote (57), 36000);
        // The window runs from 0.5 s to 0.7 s; more than 5 % of the energy off the fundamental
        // shows the wave was reshaped.
        EXPECT_GT (measure::nonFundamentalShare (measure::samples (audio, 0, 24000, 9600), 48000.0, hz (57)), 0.05)
            << c.mode << " " << c.width << " " << c.mix;
    }
}

TEST (VoiceRender, FrequencyAboveAQuarterOfTheRunningRateIsCapped)
{
    // 22.05 kHz without oversampling runs at 22050: notes above 5512.5 Hz play 5512.5 Hz.
    // (Searched below the aliased second harmonic, which the output stage lifts.)
    double measured[2] {};
    const int notes[2] { 120, 124 }; // not 127: the keyboard tilt silences it

    for (int n = 0; n < 2; ++n)
    {
        // At 22050 Hz the cap is 22050 / 4 = 5512.5 Hz; note 120 is about 8372 Hz, well above it.
        ProcessorHarness harness (22050.0, 256);
        makePureSine (harness);
        harness.set (Param::oversmpld, 0.0f);
        const auto audio = harness.render (heldNote (notes[n]), 22050);
        // The window runs from 0.5 s to 0.9 s, and the search spans only 5000 to 8500 Hz.
        measured[n] = measure::dominantFrequency (measure::samples (audio, 0, 11025, 8820), 22050.0, 5000.0, 8500.0);
    }

    EXPECT_NEAR (measured[0], 22050.0 / 4.0, 0.5);
    // Note 124 landing within 0.2 Hz of note 120 shows both sit on the cap rather than tracking
    // pitch.
    EXPECT_NEAR (measured[1], measured[0], 0.2);
}

TEST (VoiceRender, KeyTrackingFallsFromOneTowardsKeyNumAndNeverBelowGainAtKey)
{
    struct Case
    {
        int note;
        float keyNum, gainAtKey;
        double tracked; // the curve's factor against the defaults, which give 1
    };

    // Worked cases: 1 − 60/96 = 0.375 is above its 0.25 floor; 1 − 60/72 ≈ 0.167 gives way to the
    // 0.5 floor; 1 − 30/48 = 0.375 is above 0.1.
    const Case cases[] = {
        { 60, 96.0f, 0.25f, 1.0 - 60.0 / 96.0 },
        { 60, 72.0f, 0.5f, 0.5 },            // 1 - 60/72 lies below the floor
        { 60, 48.0f, 0.3f, 0.3 },            // at and above KeyNum: the floor
        { 30, 48.0f, 0.1f, 1.0 - 30.0 / 48.0 },
    };

    const auto levelOf = [] (int note, float keyNum, float gainAtKey)
    {
        ProcessorHarness harness;
        makePureSine (harness);
        harness.set (Param::keyxtrack, keyNum);
        harness.set (Param::gainatkey, gainAtKey);
        return measure::rms (measure::samples (harness.render (heldNote (note), 36000), 0, 24000, 9600));
    };

    for (const auto& c : cases)
        EXPECT_NEAR (levelOf (c.note, c.keyNum, c.gainAtKey) / levelOf (c.note, 96.0f, 1.0f), c.tracked, 1e-3) << c.note;

    // the fixed tilt, 1 - note / 127, between two notes where the voice's filters are nearly flat;
    // the output stage's fixed tone filters weigh the two pitches differently
    const auto tilt = (1.0 - 93.0 / 127.0) / (1.0 - 69.0 / 127.0);
    EXPECT_NEAR (levelOf (93, 96.0f, 1.0f) / levelOf (69, 96.0f, 1.0f), tilt * outputStageResponse (hz (93)) / outputStageResponse (hz (69)), 0.01);
}

TEST (VoiceRender, PitchWheelBendsAllVoicesByItsRange)
{
    ProcessorHarness harness;
    makePureSine (harness);
    harness.set (Param::pbrange, 12.0f);

    auto midi = heldNote (57);
    // 16383 is the wheel's top value; with a 12-semitone range it raises 220 Hz to 440 Hz.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    const auto audio = harness.render (midi, 48000);

    EXPECT_NEAR (measure::risingCrossingFrequency (measure::samples (audio, 0, 24000, 19200), 48000.0), 2.0 * hz (57), 0.5);
}

TEST (VoiceRender, PerNoteExpressionChangesNothingAudible)
{
    const auto renderWith = [] (bool expression)
    {
        ProcessorHarness harness;
        auto midi = heldNote (60, 0.7f);

        if (expression)
        {
            // Events every 1000 samples up to 19000 vary channel pressure, poly aftertouch on the
            // held note, and controller 74.
            for (int t = 1000; t < 20000; t += 1000)
            {
                midi.addEvent (juce::MidiMessage::channelPressureChange (1, t % 127), t);
                midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, (t / 7) % 127), t);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, (t / 3) % 127), t);
            }
        }

        return harness.render (midi, 24000);
    };

    const auto plain = renderWith (false);
    const auto expressive = renderWith (true);

    // Every sample must match exactly, not within a tolerance.
    for (int i = 0; i < plain.getNumSamples(); ++i)
        ASSERT_EQ (plain.getSample (0, i), expressive.getSample (0, i)) << i;
}

TEST (VoiceRender, VoicesFollowTheVoiceCountFromTheFirstBlock)
{
    ProcessorHarness harness;
    auto& synth = harness.processor().synth;
    // There are 50 voice objects before any block; the first render rebuilds them from the voice
    // count.
    EXPECT_EQ (synth.getNumVoices(), 50);

    harness.render ({}, 512);
    EXPECT_EQ (synth.getNumVoices(), 64);
    EXPECT_EQ (synth.getPolyphonyLimit(), 16);
    EXPECT_FALSE (synth.isMono());

    // Four voices give 16 objects, four per voice; one voice gives 4 objects and mono.
    harness.set (Param::numvoices, 4.0f);
    harness.render (heldNote (60), 512);
    EXPECT_EQ (synth.getNumVoices(), 16);

    harness.set (Param::numvoices, 1.0f);
    harness.render ({}, 512);
    EXPECT_EQ (synth.getNumVoices(), 4);
    EXPECT_TRUE (synth.isMono());
}

TEST (VoiceRender, ExtremeFilterSettingsStayFiniteAndBounded)
{
    ProcessorHarness harness;
    harness.set (Param::bpfilter1, 1.0f);
    harness.set (Param::fffilter1, 24.0f);
    harness.set (Param::qafilter1, 1.0f);
    harness.set (Param::envfilter1, 1.0f);
    harness.set (Param::crap, 1.0f);

    juce::MidiBuffer midi;
    // Notes 100, 103 up to 127 give ten loud high notes at once into the extreme filter.
    for (int note = 100; note < 128; note += 3)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);

    const auto audio = harness.render (midi, 24000);
    EXPECT_TRUE (measure::allFinite (audio));
    // The peak must stay below 20 and above 0.001, so the output is bounded but not silent.
    EXPECT_LT (measure::peak (audio), 20.0f);
    EXPECT_GT (measure::peak (audio), 0.001f);
}
