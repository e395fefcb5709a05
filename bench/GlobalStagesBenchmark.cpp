// Cost of the global stages per second of audio at 48 kHz, and of the whole plug-in with the
// default sound, 16 held notes and the space effects on. Run beside the voice benchmark's
// reference sine synthesiser in the same binary, so the figures compare within one run.
#include "BenchSupport.h"

#include "engine/OutputStage.h"
#include "engine/SpaceEffects.h"

namespace
{
using namespace bench;

juce::AudioBuffer<float> programme()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);

    for (int i = 0; i < blockSize; ++i)
    {
        const auto x = 0.3f * std::sin (0.05f * static_cast<float> (i)) + 0.05f * (random.nextFloat() - 0.5f);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }

    return buffer;
}

/** Argument: shimmer 0 (delays only) or 1 (reverb only); mix 0.5. */
void spaceEffects (benchmark::State& state)
{
    auto effects = std::make_unique<SpaceEffects>();
    effects->prepare (sampleRate);

    SpaceEffects::Settings settings;
    settings.mix = 0.5f;
    settings.delay = 0.5f;
    settings.regen = 0.5f;
    settings.mod = 0.5f;
    settings.shimmer = static_cast<float> (state.range (0));

    const auto input = programme();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        effects->processBlock (buffer, settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    addRealTimeCounters (state);
}

void outputStage (benchmark::State& state)
{
    OutputStage stage;
    stage.prepare (sampleRate);

    OutputStage::Settings settings;
    settings.notchOn = true;
    const auto input = programme();
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto flip = false;

    for (auto _ : state)
    {
        // Keep the notch and high-pass gliding, the costly case.
        settings.notchFrequency = (flip = ! flip) ? 300.0f : 3000.0f;
        settings.highPassFrequency = flip ? 40.0f : 400.0f;
        buffer.makeCopyOf (input, true);
        stage.process (buffer, settings, sampleRate);
        OutputStage::limit (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    addRealTimeCounters (state);
}

void wholePluginWithEffects (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<PlainSynthAudioProcessor>();
    processor->prepareToPlay (sampleRate, blockSize);
    setParameter (*processor, Param::fxon, 1.0f);
    setParameter (*processor, Param::mix, 0.5f);
    setParameter (*processor, Param::sustain1, 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = chord (static_cast<int> (state.range (0)));

    for (int i = 0; i < 40; ++i)
    {
        processor->processBlock (buffer, midi);
        midi.clear();
    }

    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    addRealTimeCounters (state);
}
} // namespace

BENCHMARK (spaceEffects)->ArgName ("shimmer")->Arg (0)->Arg (1);
BENCHMARK (outputStage);
BENCHMARK (wholePluginWithEffects)->ArgName ("notes")->Arg (16);
