/*
 * Drives one synth the way a host would. The constructor prepares it, set sends plain values
 * through host notification, render plays MIDI in prepared-size blocks and joins the output, and
 * get and activeVoices read the result.
 */
#include "ProcessorHarness.h"

ProcessorHarness::ProcessorHarness (double rate, int block)
    : sampleRate (rate), blockSize (block), synth (std::make_unique<PlainSynthAudioProcessor>())
{
    synth->prepareToPlay (sampleRate, blockSize);
}

void ProcessorHarness::set (Param::Index index, float plainValue)
{
    auto* parameter = synth->parameterTree.getParameter (parameterTable[static_cast<size_t> (index)].id);
    // The table row supplies the id, and the parameter maps the plain value into 0..1 with its own
    // range and skew.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float ProcessorHarness::get (Param::Index index) const
{
    return synth->value (index);
}

juce::AudioBuffer<float> ProcessorHarness::render (const juce::MidiBuffer& midi, int numSamples)
{
    juce::AudioBuffer<float> output (2, numSamples);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer blockMidi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, numSamples - start);
        // The last block can be shorter: 1200 samples at 512 gives 512, 512 and 176.
        // avoidReallocating keeps the storage for it.
        block.setSize (2, length, false, false, true);
        blockMidi.clear();
        // Takes only the events in [start, start + length) and shifts them to block time, so an
        // event at 700 lands at 188 in the second block.
        blockMidi.addEvents (midi, start, length, -start);

        synth->processBlock (block, blockMidi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

int ProcessorHarness::activeVoices()
{
    int count = 0;
    synth->synth.forEachVoice ([&count] (gin::SynthesiserVoice& voice) { count += voice.isActive() ? 1 : 0; });
    return count;
}

juce::MidiBuffer ProcessorHarness::noteOn (int note, float velocity)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
    return midi;
}
