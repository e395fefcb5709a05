#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Peak and RMS level of every channel over everything it has been shown. */
class LevelMeter
{
public:
    explicit LevelMeter (int numChannels);

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    int getNumChannels() const { return static_cast<int> (peaks.size()); }
    juce::int64 getNumSamples() const { return samplesSeen; }

    float getPeak (int channel) const;
    double getRms (int channel) const;

    /** NaN and infinite samples seen; they are left out of peak and RMS. */
    juce::int64 getNumNonFiniteSamples() const { return nonFiniteSamples; }

    /** A gain in dBFS with one decimal, or "-inf" for silence. */
    static juce::String formatDecibels (double gain);

private:
    std::vector<float> peaks;
    std::vector<double> sumsOfSquares;
    juce::int64 samplesSeen = 0;
    juce::int64 nonFiniteSamples = 0;
};
