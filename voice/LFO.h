#pragma once

#include <juce_core/juce_core.h>

/** Free-running low-frequency oscillator: a 32-bit phase accumulator reading a 257-entry wave
    table (sine, triangle, square), or a random wave of straight segments between random peaks
    (0.1 .. 1) and troughs (−1 .. −0.1), smoothed by a one-pole filter.

    Table waves give −1 .. 1; the random wave is scaled to a similar level and may reach a little
    beyond ±3. One per voice, and a few in the effects; audio thread once constructed. */
class LFO
{
public:
    /** Rates of 0 or below (or not a number) fall back to 44100 Hz. Starts as a 1 Hz sine at
        phase 0; the random wave's slopes and smoothing are those of 1 Hz at 48000 Hz until
        setSampleRate() and setRate() run. */
    explicit LFO (float sampleRate = 44100.0f);
    virtual ~LFO();

    /** Rates of 0 or below (or not a number) fall back to 44100 Hz. The phase step stays as it
        is until the next setRate(). */
    void setSampleRate (float rate);

    /** Frequency in Hz; below 0 (or not a number) counts as 0, a stopped LFO. */
    void setRate (float hz);

    /** 1 sine, 2 triangle, 3 square, 4 random; other values are ignored. The phase does not change. */
    void setWave (int index);

    /** Advances one sample and returns the wave's value. */
    float tick() noexcept
    {
        const auto p = phase;
        phase += phaseIncrement;

        if (waveType == randomWaveType)
            return tickRandom();

        return tableValue (p);
    }

    /** numSamples ticks, their values written in turn. */
    void tickRow (float* values, int numSamples) noexcept
    {
        if (waveType == randomWaveType)
        {
            for (int i = 0; i < numSamples; ++i)
                values[i] = tick();

            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            values[i] = tableValue (phase);
            phase += phaseIncrement;
        }
    }

    /** Runs the phase on as numSamples ticks would, without reading the wave: an LFO that is
        switched off keeps its place for free. The random wave holds still meanwhile. */
    void skip (int numSamples) noexcept
    {
        phase += phaseIncrement * static_cast<juce::uint32> (numSamples);
    }

    /** Starts the random wave's source over from a seed: for renders that must repeat. */
    void setSeed (juce::int64 seed) noexcept          { random.setSeed (seed); }

    juce::uint32 getPhase() const noexcept            { return phase; }
    juce::uint32 getPhaseIncrement() const noexcept   { return phaseIncrement; }

private:
    float tableValue (juce::uint32 p) const noexcept
    {
        const auto i = p >> 24;
        const auto f = static_cast<float> (p & 0xffffffu) * (1.0f / 16777216.0f);
        return (1.0f - f) * waveTable[i] + f * waveTable[i + 1];
    }

    juce::uint32 phaseStepFor (float hz) const noexcept;
    float nextUniform() noexcept;
    void updateSmoothing() noexcept;
    float tickRandom() noexcept;

    static constexpr int randomWaveType = 5;

    float sampleRate = 44100.0f;
    juce::uint32 phase = 0;
    juce::uint32 phaseIncrement = 0;
    const float* waveTable = nullptr;
    int waveType = 1;

    float randomRate = 48000.0f;
    float inverseRandomRate = 1.0f / 48000.0f;
    float upStep = 0.1f;
    float downStep = 0.1f;
    float baseSlope = 1.9f;     // per second, for 1 Hz
    float slopeSpread = 0.2f;
    float x = 0.0f;
    float upperTarget = 1.0f;
    float lowerTarget = -1.0f;
    bool rising = true;
    bool wasRising = false;
    double y = 0.0;
    double difference = 0.0;
    double smoothingCoef = 0.0;

    juce::Random random;
};
