#include "PitchShifter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

PitchShifter::PitchShifter() noexcept
{
    prepare (44100.0);
}

void PitchShifter::prepare (double sampleRate) noexcept
{
    clear();
    writeIndex1 = 1024;
    writeIndex2 = 1024;

    // Below 22050 Hz the window stays at 22050 samples, so the shifter's oscillator and
    // ramps keep their length in samples rather than in seconds.
    window = std::max (22050.0f, static_cast<float> (sampleRate));

    // Single precision on purpose: the octave comes out a hair wide (≈ −1.0000012 per window).
    const auto octave = std::pow (static_cast<float> (semitoneRatio), 12.0f);
    rampStep = static_cast<double> ((1.0f - octave) / window);

    k = static_cast<float> (juce::MathConstants<double>::twoPi / static_cast<double> (window) * 9.697699546813965);
}

void PitchShifter::clear() noexcept
{
    ring1.fill (0.0f);
    ring2.fill (0.0f);
    ramp1 = ramp2 = 0.0;
    previousControl1 = previousControl2 = 0.0;
    s = 1.0f;
    u = 0.0f;
}
