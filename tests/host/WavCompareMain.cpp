// Compares a host's recording or export with a reference render of the same notes: the level
// of their difference against the reference's own, over the length both cover.
//   tarnowick-wav-compare REFERENCE.wav OTHER.wav MOST_DB     (exit 0 when at most MOST_DB)
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
// Returns null for an unreadable file, one with no samples, or one longer than an int can index,
// since AudioBuffer takes int sizes; rate is set only on success.
std::unique_ptr<juce::AudioBuffer<float>> readWav (const juce::String& path, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (juce::File (path)), true));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return nullptr;

    rate = reader->sampleRate;
    auto audio = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (audio.get(), 0, audio->getNumSamples(), 0, true, true);
    return audio;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: tarnowick-wav-compare REFERENCE.wav OTHER.wav MOST_DB" << std::endl;
        return 2;
    }

    double referenceRate = 0.0, otherRate = 0.0;
    const auto reference = readWav (argv[1], referenceRate);
    const auto other = readWav (argv[2], otherRate);

    if (reference == nullptr || other == nullptr)
    {
        std::cerr << "tarnowick-wav-compare: cannot read " << (reference == nullptr ? argv[1] : argv[2]) << std::endl;
        return 1;
    }

    // Nothing is resampled or remixed: rate and channel count must match exactly.
    if (referenceRate != otherRate || reference->getNumChannels() != other->getNumChannels())
    {
        std::cerr << "tarnowick-wav-compare: the files differ in rate or channels" << std::endl;
        return 1;
    }

    // Only the frames both files cover are compared; the longer file's tail is ignored.
    const auto length = std::min (reference->getNumSamples(), other->getNumSamples());
    double referenceEnergy = 0.0, differenceEnergy = 0.0;

    for (int channel = 0; channel < reference->getNumChannels(); ++channel)
    {
        for (int i = 0; i < length; ++i)
        {
            const double a = reference->getSample (channel, i), b = other->getSample (channel, i);
            referenceEnergy += a * a;
            differenceEnergy += (a - b) * (a - b);
        }
    }

    // Mean square per sample over all channels, in dB; the 1e-30 keeps the log finite on pure
    // silence. A full-scale sine has a mean square of 0.5, about -3 dBFS.
    const auto referenceDb = 10.0 * std::log10 (referenceEnergy / (length * reference->getNumChannels()) + 1.0e-30);
    // Difference energy relative to the reference's: a ratio of 0.001 gives -30 dB.
    const auto differenceDb = 10.0 * std::log10 (differenceEnergy / referenceEnergy + 1.0e-30);
    std::cout << "compared " << length << " frames at " << referenceRate << " Hz: reference at " << referenceDb
              << " dBFS RMS, difference at " << differenceDb << " dB below it" << std::endl;

    // A silent reference would make any two silences equal.
    if (referenceDb < -60.0)
    {
        std::cerr << "tarnowick-wav-compare: the reference is silent" << std::endl;
        return 1;
    }

    // With MOST_DB at -40, a difference of -45 dB passes and one of -35 dB fails.
    return differenceDb <= std::atof (argv[3]) ? 0 : 1;
}
