/*
 * Measures loudness by handing each block to libebur128. The library's state lives in State, so
 * its header stays out of LoudnessMeter.h. add converts the framework's per-channel buffers into
 * the interleaved frames the library reads. The getters query the accumulated state. Every method
 * treats a failed library initialisation, seen as a null state pointer, as "nothing measured".
 */
#include "LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

// Owns the library's state and is created in the constructor; when ebur128_init fails, meter stays
// null.
struct LoudnessMeter::State
{
    // The library takes a whole-number rate, so 44100.4 Hz is rounded to 44100; the mode enables
    // gated integrated loudness and true peak.
    State (int channels, double sampleRate)
        : meter (ebur128_init (static_cast<unsigned> (channels), static_cast<unsigned long> (std::lround (sampleRate)),
                               EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK))
    {
    }

    ~State()
    {
        if (meter != nullptr)
            ebur128_destroy (&meter);
    }

    ebur128_state* meter;

    JUCE_DECLARE_NON_COPYABLE (State)
};

LoudnessMeter::LoudnessMeter (int channels, double sampleRate)
    : numChannels (channels),
      state (std::make_unique<State> (channels, sampleRate))
{
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (buffer.getNumChannels() >= numChannels && numSamples <= buffer.getNumSamples());

    if (state->meter == nullptr || numSamples <= 0)
        return;

    // Kept as a member, so the buffer only grows and later blocks of the same size reuse it.
    interleaved.resize (static_cast<size_t> (numSamples * numChannels));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        // A NaN would poison the gated mean for good; the level meter counts those.
        for (int i = 0; i < numSamples; ++i)
            interleaved[static_cast<size_t> (i * numChannels + channel)] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    }

    ebur128_add_frames_float (state->meter, interleaved.data(), static_cast<size_t> (numSamples));
}

double LoudnessMeter::getIntegratedLoudness() const
{
    // The library returns minus infinity itself for silence; a failed query returns the same
    // value, so callers see one value for "no loudness".
    auto loudness = -std::numeric_limits<double>::infinity();

    if (state->meter == nullptr || ebur128_loudness_global (state->meter, &loudness) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();

    return loudness;
}

double LoudnessMeter::getTruePeak() const
{
    auto highest = 0.0;

    // With a null state the loop never runs and the result is 0, as for silence.
    for (int channel = 0; state->meter != nullptr && channel < numChannels; ++channel)
    {
        auto peak = 0.0;

        // A channel whose query fails is left out rather than ending the whole search.
        if (ebur128_true_peak (state->meter, static_cast<unsigned> (channel), &peak) == EBUR128_SUCCESS)
            highest = juce::jmax (highest, peak);
    }

    return highest;
}

juce::String LoudnessMeter::formatLoudness (double lufs)
{
    // Catches NaN and plus infinity as well as minus infinity, so no non-number is ever printed.
    if (! std::isfinite (lufs))
        return "-inf";

    return juce::String (lufs, 1);
}
