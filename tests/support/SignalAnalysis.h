/*
 * Measurements on rendered buffers: RMS, peak, a finiteness check, a Hann-windowed
 * single-frequency DFT, a pitch estimate from zero crossings, and distortion built from repeated
 * DFT calls at harmonic frequencies.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** Measurements on rendered audio, for reference tests. */
namespace analysis
{
inline double rms (const juce::AudioBuffer<float>& audio, int channel, int start, int length)
{
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
        sum += static_cast<double> (audio.getSample (channel, i)) * audio.getSample (channel, i);

    // The sum is kept in double, and a length of 0 gives 0 instead of a division by zero.
    return std::sqrt (sum / juce::jmax (1, length));
}

inline float peak (const juce::AudioBuffer<float>& audio, int start = 0, int length = -1)
{
    // A negative length means up to the end of the buffer. The result is the largest magnitude
    // across all channels.
    if (length < 0)
        length = audio.getNumSamples() - start;

    float result = 0.0f;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        result = juce::jmax (result, audio.getMagnitude (channel, start, length));

    return result;
}

inline bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                return false;

    return true;
}

/** Amplitude of the component at frequency (Hz), over a Hann window. */
inline double amplitudeAt (const juce::AudioBuffer<float>& audio, int channel, int start, int length,
                           double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (int i = 0; i < length; ++i)
    {
        // A Hann window over the span, zero at both ends.
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (length - 1));
        const auto x = audio.getSample (channel, start + i) * window;
        re += x * std::cos (w * i);
        im -= x * std::sin (w * i);
        windowSum += window;
    }

    // Dividing by the window sum and doubling turns the bin into the sine's peak amplitude, so a
    // sine of amplitude 0.5 reads about 0.5.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

/** Frequency from the mean spacing of upward zero crossings, interpolated between samples. */
inline double zeroCrossingFrequency (const juce::AudioBuffer<float>& audio, int channel, int start, int length, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = start + 1; i < start + length; ++i)
    {
        const auto a = audio.getSample (channel, i - 1);
        const auto b = audio.getSample (channel, i);

        if (a < 0.0f && b >= 0.0f)
        {
            // Linear interpolation of the zero crossing: a = -0.25 and b = 0.75 place it 0.25 past
            // sample i - 1.
            const auto position = (i - 1) + a / (a - b);

            if (first < 0.0)
                first = position;

            last = position;
            ++crossings;
        }
    }

    // There are crossings - 1 whole periods between the first and last crossing: 101 crossings
    // 48000 samples apart at 48 kHz give 100 Hz. Fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

/** Total harmonic distortion: harmonics 2..10 against the fundamental, as an amplitude ratio. */
inline double harmonicDistortion (const juce::AudioBuffer<float>& audio, int channel, int start, int length,
                                  double fundamental, double sampleRate)
{
    const auto base = amplitudeAt (audio, channel, start, length, fundamental, sampleRate);
    double sum = 0.0;

    // Only harmonics below Nyquist count: at 3 kHz and 48 kHz, h stops at 7 because 24 kHz is not
    // below 24 kHz.
    for (int h = 2; h <= 10 && h * fundamental < sampleRate / 2; ++h)
        sum += std::pow (amplitudeAt (audio, channel, start, length, h * fundamental, sampleRate), 2.0);

    // The root-sum-square of the harmonic amplitudes over the fundamental, so harmonics totalling
    // 0.01 against 1.0 give 0.01.
    return std::sqrt (sum) / base;
}
} // namespace analysis
