/*
 * Removes the jump at a sound change by holding each channel's last output and crossfading from
 * that constant into the new audio over fadeLength samples, across as many blocks as it takes.
 * Every block updates lastOutput, so the next change always has a start point.
 */
#include "Declicker.h"

#include <algorithm>
#include <cmath>

void Declicker::prepare (double sampleRate, double fadeSeconds) noexcept
{
    // At least one sample, so the fade step stays finite; 0.03 s at 48 kHz gives 1440.
    fadeLength = std::max (1, static_cast<int> (std::lround (sampleRate * fadeSeconds)));
    reset();
}

void Declicker::reset() noexcept
{
    lastOutput.fill (0.0f);
    held.fill (0.0f);
    fadePosition = fadeLength;
    hasPlayed = false;
}

void Declicker::process (juce::AudioBuffer<float>& buffer, bool soundChanged) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), maxChannels);

    if (numSamples == 0)
        return;

    // Nothing played yet: there is no old sound to step away from.
    if (soundChanged && hasPlayed)
    {
        held = lastOutput;
        fadePosition = 0;
    }

    if (isFading())
    {
        const auto length = std::min (numSamples, fadeLength - fadePosition);
        // With positions 1 to fadeLength over fadeLength + 1, the new share stays strictly between
        // 0 and 1, so no fade sample is wholly held or wholly new.
        const auto step = juce::MathConstants<float>::pi / static_cast<float> (fadeLength + 1);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            // Zero slope at both ends: neither the start nor the end of the fade is a corner.
            for (int i = 0; i < length; ++i)
            {
                const auto newShare = 0.5f - 0.5f * std::cos (step * static_cast<float> (fadePosition + i + 1));
                samples[i] = held[static_cast<size_t> (channel)] + newShare * (samples[i] - held[static_cast<size_t> (channel)]);
            }
        }

        fadePosition += length;
    }

    for (int channel = 0; channel < numChannels; ++channel)
        lastOutput[static_cast<size_t> (channel)] = buffer.getSample (channel, numSamples - 1);

    hasPlayed = true;
}
