#pragma once

// Measurements on rendered signals, for the DSP tests.
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace measure
{
/** Frequency from rising crossings of a level, with linearly interpolated crossing times,
    first to last; 0 when fewer than two crossings. */
inline double risingCrossingFrequency (const std::vector<float>& x, double sampleRate, float level = 0.0f)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] <= level && x[i] > level)
        {
            const auto t = static_cast<double> (i - 1) + static_cast<double> (level - x[i - 1]) / static_cast<double> (x[i] - x[i - 1]);

            if (crossings == 0)
                first = t;

            last = t;
            ++crossings;
        }
    }

    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

inline int risingCrossings (const std::vector<float>& x, float level = 0.0f)
{
    int crossings = 0;

    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] <= level && x[i] > level)
            ++crossings;

    return crossings;
}

inline double mean (const std::vector<float>& x)
{
    double sum = 0.0;

    for (auto v : x)
        sum += v;

    return sum / static_cast<double> (x.size());
}

inline double rms (const std::vector<float>& x)
{
    double sum = 0.0;

    for (auto v : x)
        sum += static_cast<double> (v) * static_cast<double> (v);

    return std::sqrt (sum / static_cast<double> (x.size()));
}

/** Level of x − reference against the reference's, in dB (over the shorter of the two). */
inline double differenceDb (const std::vector<float>& x, const std::vector<float>& reference)
{
    const auto n = std::min (x.size(), reference.size());
    double difference = 0.0, level = 0.0;

    for (size_t i = 0; i < n; ++i)
    {
        difference += std::pow (static_cast<double> (x[i]) - reference[i], 2.0);
        level += std::pow (static_cast<double> (reference[i]), 2.0);
    }

    return 10.0 * std::log10 (difference / level + 1.0e-40);
}

/** Peak amplitude of the signal's varying part, from its RMS, as if it were a sine. */
inline double sineAmplitude (const std::vector<float>& x)
{
    const auto m = mean (x);
    double sum = 0.0;

    for (auto v : x)
        sum += (v - m) * (v - m);

    return std::sqrt (2.0 * sum / static_cast<double> (x.size()));
}

/** Amplitude of the component at hz, by a Hann-windowed DFT at that one frequency. */
inline double toneAmplitude (const std::vector<float>& x, double sampleRate, double hz)
{
    const auto n = static_cast<double> (x.size());
    const auto w = 2.0 * M_PI * hz / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto t = static_cast<double> (i);
        const auto window = 0.5 - 0.5 * std::cos (2.0 * M_PI * t / n);
        re += window * x[i] * std::cos (w * t);
        im -= window * x[i] * std::sin (w * t);
        windowSum += window;
    }

    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

/** Frequency of the strongest component between lowHz and highHz, to about 0.1 Hz. */
inline double dominantFrequency (const std::vector<float>& x, double sampleRate, double lowHz, double highHz)
{
    const auto strongestIn = [&] (double from, double to, double step)
    {
        auto best = from;
        auto bestAmplitude = -1.0;

        for (auto f = from; f <= to; f += step)
            if (const auto a = toneAmplitude (x, sampleRate, f); a > bestAmplitude)
                best = f, bestAmplitude = a;

        return best;
    };

    const auto coarse = strongestIn (lowHz, highHz, 2.0);
    return strongestIn (coarse - 2.0, coarse + 2.0, 0.1);
}

inline double fractionAbove (const std::vector<float>& x, float level)
{
    size_t count = 0;

    for (auto v : x)
        if (v > level)
            ++count;

    return static_cast<double> (count) / static_cast<double> (x.size());
}

/** Harmonics 2..10 (below Nyquist) against the fundamental, as an amplitude ratio. */
inline double harmonicDistortion (const std::vector<float>& x, double sampleRate, double fundamental)
{
    double sum = 0.0;

    for (int h = 2; h <= 10 && h * fundamental < sampleRate / 2.0; ++h)
        sum += std::pow (toneAmplitude (x, sampleRate, h * fundamental), 2.0);

    return std::sqrt (sum) / toneAmplitude (x, sampleRate, fundamental);
}

/** Share of the signal's RMS that is not the fundamental: sidebands and inharmonic
    products count as well as harmonics. */
inline double nonFundamentalShare (const std::vector<float>& x, double sampleRate, double fundamental)
{
    const auto total = rms (x);
    const auto fundamentalRms = toneAmplitude (x, sampleRate, fundamental) / std::sqrt (2.0);
    return std::sqrt (std::max (0.0, total * total - fundamentalRms * fundamentalRms)) / total;
}

//==============================================================================
/** One channel of rendered audio, from start for length samples (to the end when negative). */
inline std::vector<float> samples (const juce::AudioBuffer<float>& audio, int channel, int start = 0, int length = -1)
{
    if (length < 0)
        length = audio.getNumSamples() - start;

    const auto* data = audio.getReadPointer (channel, start);
    return std::vector<float> (data, data + length);
}

inline float peak (const juce::AudioBuffer<float>& audio)
{
    float result = 0.0f;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        result = std::max (result, audio.getMagnitude (channel, 0, audio.getNumSamples()));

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
} // namespace measure
