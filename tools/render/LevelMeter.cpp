/*
 * Accumulates, per channel, the largest absolute sample and the sum of squared samples over every
 * buffer passed to add, along with a shared count of samples and of non-finite ones. The getters
 * turn these totals into peak and RMS, and formatDecibels converts a gain into dBFS text.
 */
#include "LevelMeter.h"

#include <cmath>

// Peaks start at 0 and sums at 0, so a channel that never sees a finite sample reports 0.
LevelMeter::LevelMeter (int numChannels)
    : peaks (static_cast<size_t> (numChannels), 0.0f),
      sumsOfSquares (static_cast<size_t> (numChannels), 0.0)
{
}

void LevelMeter::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (buffer.getNumChannels() >= getNumChannels() && numSamples <= buffer.getNumSamples());

    for (int channel = 0; channel < getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        auto& peak = peaks[static_cast<size_t> (channel)];
        auto& sum = sumsOfSquares[static_cast<size_t> (channel)];

        for (int i = 0; i < numSamples; ++i)
        {
            // Skipped samples still count in samplesSeen, so for RMS they weigh as zeros.
            if (! std::isfinite (samples[i]))
            {
                ++nonFiniteSamples;
                continue;
            }

            peak = juce::jmax (peak, std::abs (samples[i]));
            // Squared in double so the running sum keeps its precision over millions of samples.
            sum += static_cast<double> (samples[i]) * samples[i];
        }
    }

    // Counted once per call, not per channel, since every channel gets the same numSamples.
    samplesSeen += numSamples;
}

float LevelMeter::getPeak (int channel) const
{
    return peaks[static_cast<size_t> (channel)];
}

double LevelMeter::getRms (int channel) const
{
    if (samplesSeen == 0)
        return 0.0;

    // For example, a full-scale square wave gives a sum of n and an RMS of sqrt(n / n) = 1.
    return std::sqrt (sumsOfSquares[static_cast<size_t> (channel)] / static_cast<double> (samplesSeen));
}

juce::String LevelMeter::formatDecibels (double gain)
{
    // Written as a negated comparison so that zero, negative gains and NaN all print "-inf".
    if (! (gain > 0.0))
        return "-inf";

    // For example, a gain of 0.5 gives 20 * log10(0.5) = -6.02, printed as "-6.0".
    return juce::String (20.0 * std::log10 (gain), 1);
}
