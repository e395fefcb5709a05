#pragma once

#include "engine/PlainSynthAudioProcessor.h"

#include <memory>

/** A prepared processor that plays MIDI and returns what it rendered, as a host would. */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 512);

    PlainSynthAudioProcessor& processor() { return *synth; }

    /** Sets a parameter by its plain value, as host automation would. */
    void set (Param::Index index, float plainValue);
    float get (Param::Index index) const;

    /** A block's MIDI holding one note-on at its start. */
    static juce::MidiBuffer noteOn (int note, float velocity = 1.0f);

    /** Voice objects playing a note, releasing ones included. */
    int activeVoices();

    /** Renders numSamples in blocks of the prepared size; event times in midi are absolute samples. */
    juce::AudioBuffer<float> render (const juce::MidiBuffer& midi, int numSamples);

    double sampleRate;
    int blockSize;

private:
    std::unique_ptr<PlainSynthAudioProcessor> synth;
};
