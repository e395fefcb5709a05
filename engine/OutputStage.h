#pragma once

#include <juce_dsp/juce_dsp.h>

/** The last stage of every block: mono sum, fixed tone low-pass and presence dip, a gliding
    notch and high-pass, make-up gain that grows with the high-pass setting, the main output
    gain, and (after the level follower) the limiter. Both channels leave equal. */
class OutputStage
{
public:
    struct Settings
    {
        float notchFrequency = 109.0f;   // nfhertz, Hz
        bool notchOn = false;            // nfon > 0
        float highPassFrequency = 40.0f; // hphertz, Hz
        float highPassPosition = 0.0f;   // hphertz normalised 0..1 (after its skew)
        float mainGainDecibels = 0.0f;   // volume2
    };

    OutputStage();

    /** Designs the fixed filters for the rate and clears all filter state. The notch and
        high-pass glides restart too: the first block after this starts at its own frequencies. */
    void prepare (double sampleRate);

    /** Filters and gains, in place; designRate is the processor's current sample rate. Later
        frequency changes glide over twice the smoother length in samples, gain changes over 20 ms. */
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings, double designRate) noexcept;

    /** Every sample clamped to -1..1. */
    static void limit (juce::AudioBuffer<float>& buffer) noexcept;

    /** 1 at the lowest high-pass setting, 9 at the highest. */
    static float makeUpGain (float highPassPosition) noexcept { return 1.0f + 8.0f * highPassPosition * highPassPosition; }

    /** 10^(dB / 20), and silence at -100 dB or below. */
    static float mainGain (float decibels) noexcept;

    float getNotchFrequency() const noexcept { return notchFrequency.getCurrentValue(); }
    float getHighPassFrequency() const noexcept { return highPassFrequency.getCurrentValue(); }

private:
    using Filter = juce::dsp::IIR::Filter<float>;

    Filter toneLowPass, presenceDip, notch, highPass;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> notchFrequency { 109.0f }, highPassFrequency { 40.0f };

    // Make-up and main gain glide over 20 ms rather than stepping at a block's start.
    juce::SmoothedValue<float> makeUp { 1.0f }, outputGain { 1.0f };
    static void applyGlidingGain (juce::AudioBuffer<float>& buffer, juce::SmoothedValue<float>& gain) noexcept;

    // False from prepare until the first block. Gliding then would start from what the stage
    // last processed, or from its construction values in an instance a host has just restored,
    // and the same sound would differ in its first 0.1 s from host to host.
    bool glidesStarted = false;

    // What the notch and high-pass in place were designed for; a rate of 0 forces a design.
    float designedNotch = 0.0f, designedHighPass = 0.0f;
    double designedRate = 0.0;
};
