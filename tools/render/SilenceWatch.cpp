/*
 * Counts consecutive samples that are quiet on every channel, carrying the count across add calls
 * so a quiet stretch spanning several blocks still reaches holdSamples.
 */
#include "SilenceWatch.h"

#include <cmath>

SilenceWatch::SilenceWatch (float thresholdGain, juce::int64 hold)
    : threshold (thresholdGain), holdSamples (hold)
{
}

void SilenceWatch::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        auto quiet = true;

        // A NaN is not silence.
        for (int channel = 0; channel < buffer.getNumChannels() && quiet; ++channel)
            quiet = std::abs (buffer.getSample (channel, i)) < threshold;

        // Any loud sample restarts the run from zero.
        quietSamples = quiet ? quietSamples + 1 : 0;
    }
}
