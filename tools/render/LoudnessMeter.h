#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** Integrated loudness (EBU R128 / ITU-R BS.1770, gated) and true peak of everything it has
    been shown, through libebur128. Off the audio thread: the renderer and tests only. */
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** LUFS; minus infinity for silence or what is too short to be gated (under 0.4 s). */
    double getIntegratedLoudness() const;

    /** Highest true peak over all channels, as a gain (1 = 0 dBTP). */
    double getTruePeak() const;

    /** Loudness in LUFS with one decimal, or "-inf". */
    static juce::String formatLoudness (double lufs);

private:
    struct State; // the library's measuring state, kept out of this header

    int numChannels;
    std::unique_ptr<State> state;
    std::vector<float> interleaved;
};
