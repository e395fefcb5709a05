#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A WAV file written beside its target under a hidden temporary name, which takes the
    target's place only when commit() succeeds. Until then, and whenever anything fails, the
    target is untouched and the temporary file is removed, so no half-written file is left. */
class PendingWavFile
{
public:
    /** bitsPerSample 24 writes integers, 32 writes floats. */
    PendingWavFile (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample);
    ~PendingWavFile();

    /** Creates the temporary file; false with a one-line error when the folder is missing
        or not writable. */
    bool open (juce::String& error);

    /** Appends samples; false when the disk refused them. */
    bool write (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** Finishes the file and moves it into place. Unless overwrite is set, an existing
        target is left alone and commit fails. */
    bool commit (bool overwrite, juce::String& error);

    const juce::File& getTemporaryFile() const { return temporary.getFile(); }

private:
    juce::File target;
    juce::TemporaryFile temporary;
    double sampleRate;
    int numChannels;
    int bitsPerSample;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 samplesWritten = 0;

    JUCE_DECLARE_NON_COPYABLE (PendingWavFile)
};
