// Controls of the voice, set through the processor's parameters and measured on the voices'
// audio against the formulas the voice is built on: velocity and gain, the width's velocity and envelope
// amounts, and the LFO's five depths.
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int note = 57; // 220 Hz

using Settings = std::vector<std::pair<Param::Index, float>>;

/** Mode 1, Width 0, Mod Mix 0: a sine at the note's pitch, full level from 2.4 ms on. */
ProcessorHarness& pureSine (ProcessorHarness& harness)
{
    harness.set (Param::md1, 1.0f);
    harness.set (Param::hr1, 0.0f);
    harness.set (Param::pl1, 0.0f);
    harness.set (Param::attack1, 0.001f);
    harness.set (Param::decay1, 0.001f);
    harness.set (Param::sustain1, 1.0f);
    return harness;
}

/** One note from sample 0 for numSamples, with the settings on top of the plain sine: the
    voices' own output, as the processor has set them up, before the output stage's filters
    (whose high-pass would bend the gate's flat tops). */
std::vector<float> play (const Settings& settings, juce::uint8 velocity, int numSamples)
{
    ProcessorHarness harness (rate, 512);
    pureSine (harness);

    for (const auto& [row, value] : settings)
        harness.set (row, value);

    harness.render ({}, 512); // the voices take the settings

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
    juce::AudioBuffer<float> voices (2, numSamples);
    voices.clear();
    harness.processor().synth.renderNextBlock (voices, midi, 0, numSamples);
    return measure::samples (voices, 0);
}

/** The steady part of a held note, well after its attack. */
std::vector<float> steady (const Settings& settings, juce::uint8 velocity = 127)
{
    const auto audio = play (settings, velocity, static_cast<int> (0.5 * rate));
    return { audio.begin() + static_cast<int> (0.2 * rate), audio.end() };
}

/** The velocity as the voice reads it: MIDI's 7 bits widened to 14, over 16383. */
double voiceVelocity (juce::uint8 velocity)
{
    return juce::MPEValue::from7BitInt (velocity).as14BitInt() / 16383.0;
}

/** Share of the time the gate is open, in mode 1 with the output made of the gate alone: the
    modulator sine (at unit amplitude) is above widthTerm = 1.9 w − 1, w the squared width. */
double gateDuty (double widthSquared)
{
    return 0.5 - std::asin (1.9 * juce::jlimit (0.0, 1.0, widthSquared) - 1.0) / juce::MathConstants<double>::pi;
}
} // namespace

TEST (VoiceControls, VelocitySensitivityScalesTheLevelByVelocitySquared)
{
    // noteGain = vel² × velocity1 + 1 − velocity1
    const auto reference = measure::rms (steady ({ { Param::velocity1, 0.0f } }));

    for (const auto sensitivity : { 0.0f, 0.5f, 1.0f })
    {
        for (const juce::uint8 velocity : { 32, 127 })
        {
            const auto vel = voiceVelocity (velocity);
            const auto expected = vel * vel * sensitivity + 1.0 - sensitivity;
            const auto measured = measure::rms (steady ({ { Param::velocity1, sensitivity } }, velocity)) / reference;
            EXPECT_NEAR (measured, expected, 1.0e-3 * expected) << "velocity1 " << sensitivity << ", velocity " << int (velocity);
        }
    }
}

TEST (VoiceControls, GainScalesTheVoiceLinearly)
{
    const auto reference = measure::rms (steady ({}));

    for (const auto gain : { 1.0f, 0.5f, 0.1f, 0.0f })
        EXPECT_NEAR (measure::rms (steady ({ { Param::volume1, gain } })) / reference, gain, 1.0e-3) << gain;
}

TEST (VoiceControls, VelocityAndEnvelopeMoveTheWidth)
{
    // Mod Mix 1: the output is the gate, open while the modulator is above the width's
    // threshold. Width = hr1 × (1 + env2harmonics × envelope) × (velocity when velo2harmonics).
    struct Case
    {
        float veloToWidth, envToWidth, sustain;
        juce::uint8 velocity;
        double widthFactor;
    };

    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f, 64, 1.0 },                    // velocity alone leaves the width
        { 1.0f, 0.0f, 1.0f, 64, voiceVelocity (64) },
        { 1.0f, 0.0f, 1.0f, 127, 1.0 },
        { 0.0f, 1.0f, 0.5f, 127, 1.5 },                   // envelope at its sustain of 0.5
        { 0.0f, -1.0f, 0.5f, 127, 0.5 },
        { 0.0f, 0.5f, 1.0f, 127, 1.5 },
        { 1.0f, 1.0f, 0.5f, 64, 1.5 * voiceVelocity (64) },
    };

    constexpr float widthKnob = 0.5f;

    for (const auto& c : cases)
    {
        const auto duty = measure::fractionAbove (steady ({ { Param::pl1, 1.0f }, { Param::hr1, widthKnob },
                                                            { Param::velo2harmonics, c.veloToWidth },
                                                            { Param::env2harmonics, c.envToWidth },
                                                            { Param::sustain1, c.sustain } },
                                                          c.velocity),
                                                  0.0f);
        const auto width = widthKnob * c.widthFactor;
        EXPECT_NEAR (duty, gateDuty (width * width), 0.01)
            << "velo2harmonics " << c.veloToWidth << ", env2harmonics " << c.envToWidth << ", velocity " << int (c.velocity);
    }
}

namespace
{
/** Gain of the voice's band-pass pair at the note for a cutoff factor, from the filters'
    analogue prototype s / (s² + s / resonance + 1) through the prewarped bilinear transform. */
double bandPassPairGain (double noteHz, double cutoffFactor, double resonance)
{
    const auto response = [&] (double cutoff)
    {
        const auto omega = std::tan (juce::MathConstants<double>::pi * noteHz / rate) / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
        const std::complex<double> s (0.0, omega);
        return s / (s * s + s / resonance + 1.0);
    };

    // "type 1": cutoffs 5 semitones below and an octave above the note
    return std::abs (response (noteHz * 0.74915355 * cutoffFactor) + response (noteHz * 2.0 * cutoffFactor));
}
} // namespace

TEST (VoiceControls, LfoDepthsMoveTheirTargetsByTheirAmounts)
{
    // A square LFO at 1 Hz, which starts high with the note: the first half second hears the
    // LFO at +1, the second at −1. Each row compares a measure of the two halves with its formula.
    struct Case
    {
        const char* name;
        Settings settings;
        std::function<double (const std::vector<float>&)> measureHalf;
        double expectedRatio; // high half over low half
        double tolerance;     // relative
    };

    const auto frequency = [] (const std::vector<float>& x) { return measure::risingCrossingFrequency (x, rate); };
    const auto duty = [] (const std::vector<float>& x) { return measure::fractionAbove (x, 0.0f); };
    const auto tone = [] (const std::vector<float>& x) { return measure::toneAmplitude (x, rate, 220.0); };
    const auto level = [] (const std::vector<float>& x) { return measure::rms (x); };
    const auto halfPi = juce::MathConstants<double>::halfPi;

    // lfoend 0.5: pitch depth 0.2 × 0.5³ moves the sweep's end (0.5, no sweep) by ±2.5 %,
    // which is ±0.025 × 36 semitones.
    const auto pitchDepth = 0.2 * 0.125;
    // lfoquantize 0.5: depth 2 is 0.25, to the width (1 ± 0.25) or to the pitch 0.5 ± 0.25 × 0.5.
    const auto depth2 = 0.25;
    // lfomix 0.5 on a Mod Mix of 0.5 (pl1² = 0.5): mix 0.5 × (1 ∓ 0.25); the held sine's level is cos (mix·π/2).
    const auto mixLow = 0.5 * (1.0 - 0.25), mixHigh = 0.5 * (1.0 + 0.25);

    const Case cases[] = {
        { "pitch depth", { { Param::lfoend, 0.5f } }, frequency, std::pow (2.0, 2.0 * pitchDepth * 36.0 / 12.0), 1.0e-4 },
        { "depth 2 to the width", { { Param::lfoquantize, 0.5f }, { Param::pl1, 1.0f }, { Param::hr1, 0.5f } }, duty,
          gateDuty (std::pow (0.5 * (1.0 + depth2), 2.0)) / gateDuty (std::pow (0.5 * (1.0 - depth2), 2.0)), 0.02 },
        { "depth 2 to the pitch", { { Param::lfoquantize, 0.5f }, { Param::lfo2quantize, 1.0f }, { Param::pl1, 1.0f }, { Param::hr1, 0.5f } },
          frequency, std::pow (2.0, 2.0 * (0.5 + depth2 * 0.5) - 1.0) / std::pow (2.0, 2.0 * (0.5 - depth2 * 0.5) - 1.0), 1.0e-3 },
        { "mix depth", { { Param::lfomix, 0.5f }, { Param::pl1, std::sqrt (0.5f) } }, tone,
          std::cos (mixLow * halfPi) / std::cos (mixHigh * halfPi), 1.0e-2 },
        { "gain depth", { { Param::lfovolume, 0.5f } }, level, 1.25 / 0.75, 1.0e-3 },
        { "shift depth", { { Param::lfoshift, 0.3f }, { Param::bpfilter1, 0.25f }, { Param::envfilter1, 0.0f } }, tone,
          bandPassPairGain (220.0, 1.3, 2.8284271) / bandPassPairGain (220.0, 0.7, 2.8284271), 1.0e-2 },
    };

    for (const auto& c : cases)
    {
        auto settings = c.settings;
        settings.push_back ({ Param::lfowave, 0.75f }); // square
        settings.push_back ({ Param::lforate, 0.5f });  // 0.1 × 100^0.5 = 1 Hz
        const auto audio = play (settings, 127, static_cast<int> (rate));
        const auto half = [&audio] (double from, double to)
        {
            return std::vector<float> (audio.begin() + static_cast<int> (from * rate), audio.begin() + static_cast<int> (to * rate));
        };

        const auto ratio = c.measureHalf (half (0.1, 0.45)) / c.measureHalf (half (0.6, 0.95));
        EXPECT_NEAR (ratio, c.expectedRatio, c.tolerance * c.expectedRatio) << c.name;
    }
}
