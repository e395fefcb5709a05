/*
 * Provides the helpers the checks share. SampleScan tallies rendered samples. render drives
 * processBlock block by block, asking a MidiSource for each block's events, and chord builds such
 * a source. firstOfOurParameters, parameterAt, rangeOf, plainAt and setPlain map parameterTable
 * rows onto an instance's parameters and convert plain values to normalised ones. They switch to
 * lookup by id and to linear ranges when the instance is hosted as LV2. makeInstance turns a
 * factory failure into a thrown CheckFailure.
 */
#include "Playing.h"

#include <cmath>

namespace validate
{
void SampleScan::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* data = buffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = data[i];

            // A NaN, infinite or subnormal sample is counted but never reaches peak. Zero goes to
            // the peak branch without changing it.
            if (! std::isfinite (sample))
                ++nonFinite;
            else if (std::fpclassify (sample) == FP_SUBNORMAL)
                ++subnormal;
            else
                peak = std::max (peak, std::abs (sample));
        }
    }

    // samples counts frames once, not once per channel. Two channels of 256 add 256.
    samples += numSamples;
}

juce::String SampleScan::describe() const
{
    return juce::String (nonFinite) + " NaN/Inf, " + juce::String (subnormal) + " subnormal, peak "
         + juce::String (peak, 4) + " in " + juce::String (samples) + " samples";
}

int channelsFor (const juce::AudioProcessor& processor)
{
    // The buffer gets at least one channel, even for a processor with no inputs or outputs.
    return std::max (1, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
}

void render (juce::AudioProcessor& processor, int blockSize, juce::int64 numSamples,
             const MidiSource& midi, SampleScan& scan, std::vector<float>* sink)
{
    juce::AudioBuffer<float> buffer (channelsFor (processor), std::max (1, blockSize));
    juce::MidiBuffer events;

    for (juce::int64 start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be shorter. 48000 samples in blocks of 1024 give 46 full blocks and
        // one block of 896.
        const auto n = static_cast<int> (std::min<juce::int64> (blockSize, numSamples - start));
        // Because avoidReallocating is true, the buffer keeps its allocation and only its visible
        // length changes.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        events.clear();

        // An empty MidiSource means the block is processed with no events.
        if (midi)
            midi (start, n, events);

        processor.processBlock (buffer, events);
        scan.add (buffer, n);

        if (sink != nullptr)
            sink->insert (sink->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    }
}

MidiSource chord (juce::int64 onAt, juce::int64 offAt)
{
    return [onAt, offAt] (juce::int64 blockStart, int numSamples, juce::MidiBuffer& events)
    {
        // Each of the nine notes gets its own events, all at the same offsets.
        for (const auto note : { 36, 48, 55, 60, 64, 67, 72, 76, 79 })
        {
            // An event is added only in the block that contains its sample, at the offset inside
            // that block. onAt 0 lands in the first block at offset 0.
            if (onAt >= blockStart && onAt < blockStart + numSamples)
                events.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (127)), static_cast<int> (onAt - blockStart));

            if (offAt >= blockStart && offAt < blockStart + numSamples)
                events.addEvent (juce::MidiMessage::noteOff (1, note), static_cast<int> (offAt - blockStart));
        }
    };
}

int firstOfOurParameters (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();

    // Every starting index from which all rows still fit is tried; the first position where the
    // names match in order wins.
    for (int first = 0; first + Param::count <= parameters.size(); ++first)
    {
        int row = 0;

        // Names are compared as getName (100) returns them.
        while (row < Param::count && parameters[first + row]->getName (100) == parameterTable[static_cast<size_t> (row)].name)
            ++row;

        if (row == Param::count)
            return first;
    }

    return -1;
}

namespace
{
bool isLv2 (juce::AudioProcessor& processor)
{
    auto* hosted = dynamic_cast<juce::AudioPluginInstance*> (&processor);
    return hosted != nullptr && hosted->getPluginDescription().pluginFormatName == "LV2";
}
} // namespace

juce::AudioProcessorParameter* parameterAt (juce::AudioProcessor& processor, Param::Index row)
{
    // When the names appear in order, the row maps directly to first + row.
    if (const auto first = firstOfOurParameters (processor); first >= 0)
        return processor.getParameters()[first + row];

    // The LV2 host lists parameters sorted by URI; ours end in ":" and the id.
    const juce::String suffix = juce::String (":") + parameterTable[static_cast<size_t> (row)].id;

    for (auto* parameter : processor.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID().endsWith (suffix))
                return parameter;

    return nullptr;
}

juce::NormalisableRange<float> rangeOf (juce::AudioProcessor& processor, Param::Index row)
{
    const auto& entry = parameterTable[static_cast<size_t> (row)];
    const auto lowest = static_cast<float> (entry.min);
    const auto highest = static_cast<float> (entry.max);

    // LV2 declares only a minimum and a maximum, so its host normalises linearly.
    if (isLv2 (processor))
        return { lowest, highest };

    return { lowest, highest, static_cast<float> (entry.interval), entry.skew };
}

float plainAt (juce::AudioProcessor& processor, Param::Index row)
{
    auto* parameter = parameterAt (processor, row);
    // A missing row reads as 0.
    return parameter == nullptr ? 0.0f : rangeOf (processor, row).convertFrom0to1 (parameter->getValue());
}

void setPlain (juce::AudioProcessor& processor, Param::Index row, float plain)
{
    // A missing row leaves the instance untouched.
    if (auto* parameter = parameterAt (processor, row))
        parameter->setValueNotifyingHost (rangeOf (processor, row).convertTo0to1 (plain));
}

std::unique_ptr<juce::AudioProcessor> makeInstance (const ProcessorFactory& factory)
{
    juce::String error;
    auto instance = factory (error);

    // The thrown message carries the factory's error text.
    if (instance == nullptr)
        throw CheckFailure { "cannot load: " + error };

    return instance;
}
} // namespace validate
