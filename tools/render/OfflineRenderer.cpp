/*
 * Renders a score offline by driving an AudioProcessor in consecutive blocks. The constructor
 * fixes the longest render: it covers the last event and the tail. render prepares the processor
 * and then repeats the same steps for each block: place the events that fall inside it, update the
 * transport, process, hand the block to the sink, and update progress and the silence watch.
 * Transport is the play head the processor queries during processBlock, and render moves it to
 * each block's first sample. The processor is released at the end whether or not the sink stopped
 * the render.
 */
#include "OfflineRenderer.h"

#include "SilenceWatch.h"

#include <cmath>

/** The transport the processor sees: playing from the start, at the block being rendered. */
class OfflineRenderer::Transport : public juce::AudioPlayHead
{
public:
    // Keeps a reference to the tempo map, which must outlive the transport; render's local
    // transport satisfies this.
    Transport (const TempoMap& tempoMap, double rate) : tempo (tempoMap), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        // The block's first sample is turned into seconds for the tempo map; at 48 kHz, blockStart
        // 96000 is 2.0 s.
        auto position = tempo.positionAt (static_cast<double> (blockStart) / sampleRate);
        position.setTimeInSamples (blockStart);
        return position;
    }

    juce::int64 blockStart = 0;

private:
    const TempoMap& tempo;
    double sampleRate;
};

OfflineRenderer::OfflineRenderer (const RenderScore& scoreToPlay, const RenderSettings& renderSettings)
    : score (scoreToPlay), settings (renderSettings)
{
    // -1 without events, so the render length then comes from the tail alone.
    lastEventSample = score.events.getNumEvents() > 0 ? sampleAt (score.lastEventSeconds) : juce::int64 { -1 };
    const auto tail = settings.tailUntilSilent ? RenderSettings::longestTailSeconds : settings.tailSeconds;
    const auto withTail = static_cast<juce::int64> (std::llround ((score.lastEventSeconds + tail) * settings.sampleRate));
    // For example, a last event at 10 s with a 2 s tail at 48 kHz gives 576000 samples; the max
    // keeps the last event's sample inside the render even when rounding shortens withTail.
    lengthInSamples = juce::jmax (lastEventSample + 1, withTail);
}

juce::int64 OfflineRenderer::sampleAt (double seconds) const
{
    // Negative times are clamped to sample 0, so such events play at the very start.
    return juce::jmax (juce::int64 { 0 }, static_cast<juce::int64> (std::llround (seconds * settings.sampleRate)));
}

bool OfflineRenderer::render (juce::AudioProcessor& processor, const BlockSink& sink, const ProgressCallback& progress)
{
    Transport transport (score.tempo, settings.sampleRate);

    processor.setNonRealtime (true);
    processor.setPlayHead (&transport);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    // Sized for inputs and outputs alike because the processor works in place on one buffer, with
    // at least one channel.
    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(), 1);
    juce::AudioBuffer<float> block (numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    int nextEvent = 0;
    bool completed = true;
    SilenceWatch silence (RenderSettings::silenceLevel, std::llround (RenderSettings::silenceSeconds * settings.sampleRate));
    samplesRendered = 0;

    for (juce::int64 start = 0; start < lengthInSamples; start += settings.blockSize)
    {
        const auto length = static_cast<int> (juce::jmin (static_cast<juce::int64> (settings.blockSize), lengthInSamples - start));
        // The final block may be shorter; keeping the allocation avoids reallocating for it.
        block.setSize (numChannels, length, false, false, true);
        block.clear();
        midi.clear();

        // Events are consumed in order across blocks, each one landing at its offset from the
        // block start; an event due at sample 1000 with 512-sample blocks goes into the block
        // starting at 512, at offset 488.
        for (; nextEvent < score.events.getNumEvents(); ++nextEvent)
        {
            const auto& message = score.events.getEventPointer (nextEvent)->message;
            const auto position = sampleAt (message.getTimeStamp());

            if (position >= start + length)
                break;

            midi.addEvent (message, static_cast<int> (position - start));
        }

        transport.blockStart = start;
        processor.processBlock (block, midi);

        if (! sink (block, length))
        {
            completed = false;
            break;
        }

        samplesRendered = start + length;
        silence.add (block, length);
        // Silence before the last event does not count, so a pause in the score cannot end the
        // render early.
        const auto soundEnded = settings.tailUntilSilent && samplesRendered > lastEventSample && silence.isSilent();

        if (progress)
            progress (samplesRendered, soundEnded ? samplesRendered : lengthInSamples);

        if (soundEnded)
            break;
    }

    // Also reached when the sink stopped the render, so the processor is always released and loses
    // its pointer to the local transport.
    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return completed;
}
