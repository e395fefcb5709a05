#include "PendingWavFile.h"

#include "InterruptCleanup.h"

#include "common/GuardedFile.h"

PendingWavFile::PendingWavFile (const juce::File& targetFile, double rate, int channels, int bits)
    : target (targetFile),
      temporary (targetFile, juce::TemporaryFile::useHiddenFile),
      sampleRate (rate),
      numChannels (channels),
      bitsPerSample (bits)
{
}

PendingWavFile::~PendingWavFile()
{
    // The writer holds the file open; close it before the temporary file is deleted.
    writer.reset();
    interruptCleanup::forget();
}

bool PendingWavFile::open (juce::String& error)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
    {
        error = "cannot write " + target.getFullPathName() + ": folder " + folder.getFullPathName() + " does not exist";
        return false;
    }

    interruptCleanup::removeOnInterrupt (temporary.getFile());
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
    {
        error = "cannot write in " + folder.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        return false;
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write a " + juce::String (bitsPerSample) + "-bit WAV file at " + juce::String (sampleRate) + " Hz";
        return false;
    }

    stream.release(); // the writer owns it now
    return true;
}

bool PendingWavFile::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (writer != nullptr);

    if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
        return false;

    samplesWritten += numSamples;
    return true;
}

bool PendingWavFile::commit (bool overwrite, juce::String& error)
{
    jassert (writer != nullptr);

    // Closing writes the header; the stream's own status is gone with it, so the size tells.
    writer.reset();
    const auto dataBytes = samplesWritten * numChannels * (bitsPerSample / 8);

    if (temporary.getFile().getSize() < dataBytes)
    {
        error = "could not finish writing " + target.getFullPathName() + " (disk full?)";
        return false;
    }

    // Checked again: the path may have become something else during the render.
    if (! guardedFile::isReplaceableTarget (target, error))
    {
        error = "refusing to write: " + error;
        return false;
    }

    if (target.exists() && ! overwrite)
    {
        error = target.getFullPathName() + " already exists (use --force to overwrite it)";
        return false;
    }

    // One rename: the framework's replacement would fall back to deleting the target first.
    const auto moved = guardedFile::replaceByRename (temporary.getFile(), target, error);
    interruptCleanup::forget();
    return moved;
}
