#include "OfflineRenderer.h"

#include <cmath>

/** The transport the processor sees: playing from the start, at the block being rendered. */
class OfflineRenderer::Transport : public juce::AudioPlayHead
{
public:
    Transport (const TempoMap& tempoMap, double rate) : tempo (tempoMap), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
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
    const auto lastEventSample = score.events.getNumEvents() > 0 ? sampleAt (score.lastEventSeconds) : juce::int64 { -1 };
    const auto withTail = static_cast<juce::int64> (std::llround ((score.lastEventSeconds + settings.tailSeconds) * settings.sampleRate));
    lengthInSamples = juce::jmax (lastEventSample + 1, withTail);
}

juce::int64 OfflineRenderer::sampleAt (double seconds) const
{
    return juce::jmax (juce::int64 { 0 }, static_cast<juce::int64> (std::llround (seconds * settings.sampleRate)));
}

bool OfflineRenderer::render (juce::AudioProcessor& processor, const BlockSink& sink, const ProgressCallback& progress)
{
    Transport transport (score.tempo, settings.sampleRate);

    processor.setNonRealtime (true);
    processor.setPlayHead (&transport);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(), 1);
    juce::AudioBuffer<float> block (numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    int nextEvent = 0;
    bool completed = true;

    for (juce::int64 start = 0; start < lengthInSamples; start += settings.blockSize)
    {
        const auto length = static_cast<int> (juce::jmin (static_cast<juce::int64> (settings.blockSize), lengthInSamples - start));
        block.setSize (numChannels, length, false, false, true);
        block.clear();
        midi.clear();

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

        if (progress)
            progress (start + length, lengthInSamples);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return completed;
}
