#pragma once

#include "engine/InlineBiquad.h"
#include "engine/ModDelayLine.h"
#include "common/ParameterTable.h"
#include "engine/PitchShifter.h"
#include "voice/LFO.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/** The global effect on the summed voices: a tone split of the mono input, an octave-up
    shimmer from the low band, two cross-fed modulated delays, a small reverb after them,
    an equal-power balance from delay to reverb, and a dry/wet mix.

    Large (the shimmer's rings are fixed arrays of about 2 MB): keep it on the heap.
    Only the constructor and prepare() allocate; clear() and processBlock() never do.
    Ready for 44100 Hz once constructed. */
class SpaceEffects
{
public:
    /** The controls, read once per block. */
    struct Settings
    {
        float delay = static_cast<float> (parameterTable[Param::delay].defaultValue);
        float regen = static_cast<float> (parameterTable[Param::regen].defaultValue);
        float mod = static_cast<float> (parameterTable[Param::mod].defaultValue);
        float shimmer = static_cast<float> (parameterTable[Param::shimmer].defaultValue);
        float mix = static_cast<float> (parameterTable[Param::mix].defaultValue);
        bool sync = parameterTable[Param::fxsync].defaultValue > 0.0;
        double bpm = 120.0;   // tempo already chosen by the caller: the host's when it plays, else the internal one

        /** rawValue holds the plain values in table order. */
        static Settings fromParameters (const std::array<std::atomic<float>*, Param::count>& rawValue, double bpm) noexcept;
    };

    SpaceEffects();

    /** Recreates the delay lines and LFOs for the rate and clears everything else. Allocates. */
    void prepare (double sampleRate);

    /** Starts the random movement of the delays over from a seed. prepare() starts it from
        the same seed every time, so that a render repeats. */
    void seedRandom (juce::int64 seed) noexcept
    {
        lfoA->setSeed (seed);
        lfoB->setSeed (seed + 1);
    }

    /** Zeroes all signal state: tone split, shimmer, delay lines, reverb and high-passes. */
    void clear() noexcept;

    /** Processes a stereo buffer in place; a mono buffer is treated as both sides. */
    void processBlock (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept;

    /** The delay time in effect, in seconds (shown by the delay knob's text). */
    float getDelaySeconds() const noexcept   { return delaySeconds; }

    /** Samples in each delay line's ring. */
    int getDelayLineSize() const noexcept    { return lineA.getSize(); }

private:
    void updateControls (const Settings& settings) noexcept;
    void processChunk (float* left, float* right, int numSamples) noexcept;

    // The reverb runs over each chunk once the delay outputs are known; nothing it makes
    // feeds back, so running it per chunk gives the same samples as running it per sample.
    static constexpr int chunkSize = 256;

    /** The controls a knob, automation or the mod wheel may move, at one sample. */
    struct Controls
    {
        float wetMix, modDepth, feedback, shimmer;
    };

    Controls nextControls() noexcept;
    bool controlsGlide() const noexcept;

    float sampleRate = 44100.0f;
    float toneState = 0.0f;
    float outA = 0.0f, outB = 0.0f;

    // A change glides over 20 ms from where the last sample left it, rather than stepping at the
    // start of a block; the first block after prepare() or clear() starts at its values.
    juce::SmoothedValue<float> wetMix { 0.0f }, modDepth { 0.001f }, feedback { 0.0f }, shimmer { 0.0f };
    bool controlsStarted = false;
    float delaySeconds = 0.01f;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> delaySamples;
    bool synced = false;
    float toneCoefficient = 6.28319f / 44100.0f;

    ModDelayLine lineA, lineB;
    std::unique_ptr<LFO> lfoA, lfoB;
    juce::Reverb reverb;
    InlineBiquad highPassA, highPassB;
    PitchShifter shifter;

    // Per chunk: the mono input, its low band, and the high-passed delay outputs that the
    // reverb turns into its own output in place.
    std::array<float, chunkSize> monoChunk {}, lowBandChunk {}, delayChunkA {}, delayChunkB {};
    std::array<float, chunkSize> reverbChunkL {}, reverbChunkR {};
    std::array<float, chunkSize> wetChunk {}, shimmerChunk {};
};
