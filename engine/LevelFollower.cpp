/*
 * Smooths the squared mono sum with a one-pole follower that rises at once and decays slowly, and
 * reports its square root.
 */
#include "LevelFollower.h"

#include <cmath>

void LevelFollower::prepare (double sampleRate) noexcept
{
    // A coefficient of 0 makes a rise take the new square in one sample.
    attackCoefficient = 0.0f;
    releaseCoefficient = static_cast<float> (std::exp (-juce::MathConstants<double>::twoPi * 1000.0 / (sampleRate * 600.0)));
    state = 0.0f;
}

float LevelFollower::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto mono = 0.5f * (left[i] + right[i]);
        const auto x = mono * mono;
        const auto k = x > state ? attackCoefficient : releaseCoefficient;
        state = x + (state - x) * k;
    }

    return std::sqrt (state);
}
