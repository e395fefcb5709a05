// Cost of rendering held notes through the processor at 48 kHz in blocks of 512, beside a
// reference: the framework's MPE synthesiser with a bare sine voice playing the same notes.
#include "BenchSupport.h"

namespace
{
using namespace bench;

/** Arguments: held notes, oversampling (0/1), 2B filter (0 off, 1 type 4, with the LFO moving
    its cutoffs every sample, as in the heavy sounds). */
void renderVoices (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PlainSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    setParameter (processor, Param::oversmpld, static_cast<float> (state.range (1)));
    setParameter (processor, Param::bpfilter1, state.range (2) != 0 ? 1.0f : 0.0f);

    if (state.range (2) != 0)
    {
        setParameter (processor, Param::lfowave, 0.25f);
        setParameter (processor, Param::lforate, 0.5f);
        setParameter (processor, Param::lfoshift, 0.5f);
    }
    setParameter (processor, Param::sustain1, 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = chord (static_cast<int> (state.range (0)));

    // past the attack and the release of the first note-on's short-lived voices
    for (int i = 0; i < 40; ++i)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    addRealTimeCounters (state);
}

class SineVoice : public juce::MPESynthesiserVoice
{
public:
    using juce::MPESynthesiserVoice::renderNextBlock;

    void noteStarted() override { increment = juce::MathConstants<double>::twoPi * getCurrentlyPlayingNote().getFrequencyInHertz() / getSampleRate(); }
    void noteStopped (bool) override { clearCurrentNote(); }
    void notePressureChanged() override {}
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int count) override
    {
        for (int i = start; i < start + count; ++i)
        {
            const auto sample = static_cast<float> (0.1 * std::sin (phase));
            phase += increment;
            buffer.addSample (0, i, sample);
            buffer.addSample (1, i, sample);
        }
    }

private:
    double phase = 0.0, increment = 0.0;
};

void referenceSineSynth (benchmark::State& state)
{
    juce::MPESynthesiser synth;
    synth.enableLegacyMode();
    synth.setCurrentPlaybackSampleRate (sampleRate);

    for (int i = 0; i < 64; ++i)
        synth.addVoice (new SineVoice());

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = chord (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        buffer.clear();
        synth.renderNextBlock (buffer, midi, 0, blockSize);
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    addRealTimeCounters (state);
}
} // namespace

BENCHMARK (referenceSineSynth)->ArgName ("notes")->Arg (1)->Arg (8)->Arg (16);
BENCHMARK (renderVoices)->ArgNames ({ "notes", "oversampled", "filter" })->ArgsProduct ({ { 1, 8, 16 }, { 0, 1 }, { 0, 1 } });

BENCHMARK_MAIN();
