#pragma once

#include "RenderScore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** How a render runs: the processor is prepared with this rate and block size. */
struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.0;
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

    /** The score up to its last event, which is always inside the render, then the tail. */
    juce::int64 getLengthInSamples() const { return lengthInSamples; }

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
};
