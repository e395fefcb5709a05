#pragma once

#include "Check.h"
#include "MessagePump.h"
#include "common/ParameterTable.h"

namespace validate
{
/** Counts the faults in rendered audio: samples that are NaN or infinite, subnormal samples,
    and the largest magnitude seen. */
struct SampleScan
{
    juce::int64 samples = 0;
    juce::int64 nonFinite = 0;
    juce::int64 subnormal = 0;
    float peak = 0.0f;

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);
    bool clean() const noexcept { return nonFinite == 0 && subnormal == 0; }
    juce::String describe() const;
};

/** One block of MIDI for the block starting at blockStart, numSamples long. */
using MidiSource = std::function<void (juce::int64 blockStart, int numSamples, juce::MidiBuffer&)>;

/** Channels the buffer needs: the larger of the inputs and outputs. */
int channelsFor (const juce::AudioProcessor& processor);

/** Processes numSamples in blocks of blockSize, scanning every output sample. The optional
    sink receives a copy of each block's first output channel. */
void render (juce::AudioProcessor& processor, int blockSize, juce::int64 numSamples,
             const MidiSource& midi, SampleScan& scan, std::vector<float>* sink = nullptr);

/** A loud chord at full velocity: notes on at onAt, off at offAt (samples from the start). */
MidiSource chord (juce::int64 onAt, juce::int64 offAt);

/** Index of our first parameter: where the 57 table names follow in order. A format's wrapper
    may add its own before (the LV2 host's bypass) or after (VST3 bypass and MIDI controllers).
    -1 when they are not all there in order. */
int firstOfOurParameters (juce::AudioProcessor& processor);

/** Our parameter on a table row, or null when the plug-in does not show all of them in order. */
juce::AudioProcessorParameter* parameterAt (juce::AudioProcessor& processor, Param::Index row);

/** Sets a row's plain value through its normalised range, as a host's automation would. */
void setPlain (juce::AudioProcessor& processor, Param::Index row, float plain);

/** How the instance's host maps a row's plain values to normalised ones. */
juce::NormalisableRange<float> rangeOf (juce::AudioProcessor& processor, Param::Index row);

/** Current plain value of a row, 0 when the row is missing. */
float plainAt (juce::AudioProcessor& processor, Param::Index row);

/** Makes an instance or throws a message for the check's failure line. */
std::unique_ptr<juce::AudioProcessor> makeInstance (const ProcessorFactory& factory);

struct CheckFailure
{
    juce::String message;
};
} // namespace validate
