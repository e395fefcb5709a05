#pragma once

#include "engine/DspHelpers.h"

#include <juce_core/juce_core.h>

/** Coupled-form ("magic circle") sine generator: two multiplies per step, no table, and the
    amplitude cannot drift. Its true frequency is 2·asin (increment / 2) radians per step, a
    little above the increment, and its sine output peaks at 1 / sqrt (1 − increment² / 4). */
class QuadratureSine
{
public:
    /** Run rate of the generator in Hz; the caller keeps it at 16000 or above. */
    void setRate (double newRate) noexcept
    {
        rate = newRate;
        radiansPerHz = juce::MathConstants<double>::twoPi / newRate;
    }

    /** Step in radians per sample for a frequency in Hz at the current rate. */
    void setFrequency (double hz) noexcept    { increment = hz * radiansPerHz; }

    /** Back to the start of a cycle: cos 1, sin 0. */
    void reset() noexcept                     { cosine = 1.0; sine = 0.0; }

    /** The next step still returns its own value, but then leaves the generator at cos 1, sin 0. */
    void resetAfterNextStep() noexcept        { restartFlag = -1; }

    /** Advances one sample and returns the new sine value. */
    double step() noexcept
    {
        const auto c = flushDenormal (cosine);
        const auto s = flushDenormal (sine);
        const auto nextCos = c - increment * s;
        const auto nextSin = s + increment * nextCos;

        if (restartFlag < 0)
        {
            cosine = 1.0;
            sine = 0.0;
        }
        else
        {
            cosine = nextCos;
            sine = nextSin;
        }

        restartFlag = 0;
        return nextSin;
    }

    double getRate() const noexcept           { return rate; }
    double getRadiansPerHz() const noexcept   { return radiansPerHz; }
    double getIncrement() const noexcept      { return increment; }

private:
    double cosine = 1.0;
    double sine = 0.0;
    int restartFlag = 0;
    double rate = 48000.0;
    double radiansPerHz = juce::MathConstants<double>::twoPi / 48000.0;
    double increment = 0.0;
};
