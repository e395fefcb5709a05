#pragma once

#include "common/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** Random sounds for stability checks: every parameter uniform in its range (the arpeggiator
    off, so the chord is held), played as a held chord from the bass to the top of the keyboard. */
namespace randomSound
{
struct Sound
{
    std::array<float, Param::count> values {};
};

/** The sound of a seed; with lfoOn the LFO plays one of its waves, otherwise it is off. */
Sound make (juce::int64 seed, bool lfoOn);

struct Measures
{
    int nonFinite = 0;
    int longestFullScaleRun = 0;     // samples in a row at ±1.0 after the limiter
    float firstSecondPeak = 0.0f;    // the sound's own level, before anything could grow
    float growthDecibels = 0.0f;     // RMS of the last 2 s against the 2 s before
    bool growthMeaningful = false;   // nothing but a fault could make the level grow
    bool differsFromFirstBlockSize = false;

    /** Empty when the render is sound, else what is wrong with it. */
    juce::String fault() const;
};

/** Renders the chord held for seconds at 48 kHz in blocks of blockSize. The first call for a
    sound fills reference with its left channel; later calls compare against it. */
Measures playHeldChord (const Sound& sound, bool oversampled, int blockSize, double seconds,
                        std::vector<float>& reference);
} // namespace randomSound
