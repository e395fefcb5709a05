#pragma once

// Stored reference renders: one channel of 32-bit float samples in a WAV file, far below what
// 24 bits would keep, so a comparison can reach -100 dB and beyond.
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace referenceWav
{
/** The samples of the file's first channel; empty when it cannot be read. */
inline std::vector<float> read (const juce::File& file)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return {};

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    const auto* data = buffer.getReadPointer (0);
    return { data, data + buffer.getNumSamples() };
}

/** Replaces the file with the samples as one channel; false when it cannot be written. */
inline bool write (const juce::File& file, const std::vector<float>& samples, double sampleRate)
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    const std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;
    juce::ignoreUnused (stream.release());

    const float* channels[] { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size()));
}

} // namespace referenceWav
