#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Mean-square level of the mono sum with an instant attack and a 600 ms release, for the
    editor's output meter. */
class LevelFollower
{
public:
    void prepare (double sampleRate) noexcept;

    /** Follows the block and returns the level (the root of the state). */
    float process (const juce::AudioBuffer<float>& buffer) noexcept;

private:
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float state = 0.0f;
};
