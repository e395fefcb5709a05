#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Tells when a signal has stayed below a level on every channel for long enough: the end of
    a render's tail. */
class SilenceWatch
{
public:
    /** threshold is a gain (0.0000316 for -90 dBFS); holdSamples the quiet stretch that counts. */
    SilenceWatch (float threshold, juce::int64 holdSamples);

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** True once the last holdSamples samples shown were all below the threshold. */
    bool isSilent() const noexcept { return quietSamples >= holdSamples; }

    juce::int64 getQuietSamples() const noexcept { return quietSamples; }

private:
    float threshold;
    juce::int64 holdSamples;
    juce::int64 quietSamples = 0;
};
