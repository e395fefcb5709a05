// Reads a recording and says whether it holds sound and no broken samples.
// jack_rec writes integer PCM through libsndfile, where a NaN or an infinity lands on the
// negative full-scale value; a float file shows them as they are.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tarnowick-wav-check FILE.wav" << std::endl;
        return 2;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (juce::File (argv[1])), true));

    if (reader == nullptr || reader->lengthInSamples <= 0)
    {
        std::cerr << "tarnowick-wav-check: cannot read " << argv[1] << std::endl;
        return 1;
    }

    const auto channels = static_cast<int> (reader->numChannels);
    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> audio (channels, length);
    reader->read (&audio, 0, length, 0, true, true);

    juce::int64 broken = 0;
    float peak = 0.0f;
    const auto pcm = ! reader->usesFloatingPointData;

    for (int channel = 0; channel < channels; ++channel)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto sample = audio.getSample (channel, i);

            if (! std::isfinite (sample) || (pcm && sample <= -1.0f))
                ++broken;
            else
                peak = std::max (peak, std::abs (sample));
        }
    }

    std::cout << argv[1] << ": " << channels << " channels, " << length << " frames at " << reader->sampleRate << " Hz, "
              << reader->bitsPerSample << "-bit " << (pcm ? "PCM" : "float") << ", peak " << peak << ", "
              << broken << " broken samples" << std::endl;

    // Silence here means the plug-in never answered the notes: -80 dBFS is far below any note.
    if (broken > 0 || peak < 1.0e-4f)
    {
        std::cerr << "tarnowick-wav-check: " << (broken > 0 ? "NaN or infinite samples" : "the recording is silent") << std::endl;
        return 1;
    }

    return 0;
}
