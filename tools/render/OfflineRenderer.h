#pragma once

#include "RenderScore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** How a render runs: the processor is prepared with this rate and block size. After the last
    event it renders tailSeconds, or with tailUntilSilent until the sound has ended. */
struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.0;
    bool tailUntilSilent = false;

    /** The sound has ended when it stays below -90 dBFS for 0.5 s; it may ring for 30 s at most. */
    static constexpr float silenceLevel = 3.1622776e-5f;
    static constexpr double silenceSeconds = 0.5;
    static constexpr double longestTailSeconds = 30.0;
};

/** Plays a score through an AudioProcessor block by block, as a host rendering offline would:
    non-realtime, with a playing transport that follows the score's tempo map, and every event
    at its own sample inside its block. */
class OfflineRenderer
{
public:
    /** Receives each rendered block; numSamples may be less than the block size at the end.
        Returning false stops the render. */
    using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)>;

    /** Told how far the render has come after every block. */
    using ProgressCallback = std::function<void (juce::int64 samplesDone, juce::int64 totalSamples)>;

    OfflineRenderer (const RenderScore& score, const RenderSettings& settings);

    /** The score up to its last event, which is always inside the render, then the tail: the
        most a render can last (one that waits for silence mostly ends earlier). */
    juce::int64 getLengthInSamples() const { return lengthInSamples; }

    /** How many samples the last render gave the sink. */
    juce::int64 getSamplesRendered() const { return samplesRendered; }

    /** Prepares the processor, renders the whole length into the sink and releases the
        processor's resources. Returns false when the sink stopped it. */
    bool render (juce::AudioProcessor& processor, const BlockSink& sink, const ProgressCallback& progress = {});

    /** The sample an event at this time plays at. */
    juce::int64 sampleAt (double seconds) const;

private:
    class Transport;

    const RenderScore& score;
    RenderSettings settings;
    juce::int64 lengthInSamples;
    juce::int64 lastEventSample;
    juce::int64 samplesRendered = 0;
};
