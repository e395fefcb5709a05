#pragma once

#include "PolynomialSine.h"
#include "common/DspHelpers.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

/** Coupled-form ("magic circle") sine generator: two multiplies per step, no table. Stepped by
    increment, it turns 2·asin (increment / 2) radians per step, so an increment of 2·sin (w / 2)
    runs it at exactly w. Its sine output peaks at 1 / sqrt (1 − increment² / 4).

    While the increment holds, the step keeps c² + s² − increment·c·s exactly; a new increment
    moves that measure, and changes in step with the wave (a vibrato at a block's pace) can pump
    it without bound. keepUnitAmplitude() scales it back to 1, the value of a start at cos 1,
    sin 0, so the sine keeps the level its frequency gives whatever the frequency did before. */
class QuadratureSine
{
public:
    /** Run rate of the generator in Hz; the caller keeps it at 16000 or above. */
    void setRate (double newRate) noexcept
    {
        rate = newRate;
        radiansPerHz = juce::MathConstants<double>::twoPi / newRate;
        frequency = std::numeric_limits<double>::quiet_NaN();
    }

    /** Runs the generator at hz for the current rate. The sine is worked out only when the
        frequency moved; held notes set the same value every sample. */
    void setFrequency (double hz) noexcept
    {
        if (hz != frequency)
        {
            setFrequencyLater (hz);
            increment = incrementFor (halfStep);
        }
    }

    /** As setFrequency(), but the sine is left for later: getHalfStep() gives what
        incrementFor() turns into the increment, and settle() sets it. A run of samples can
        then have its sines worked out together instead of one long chain a sample. */
    void setFrequencyLater (double hz) noexcept
    {
        if (hz != frequency)
        {
            frequency = hz;
            halfStep = 0.5 * hz * radiansPerHz;
        }
    }

    /** The increment that runs the generator at halfStep radians per half step. */
    static double incrementFor (double halfStepRadians) noexcept
    {
        // The oscillator keeps |hz| ≤ rate / 4, well inside the polynomial's range.
        return 2.0 * (std::abs (halfStepRadians) <= 1.5 ? polynomialSine (halfStepRadians) : std::sin (halfStepRadians));
    }

    /** After setFrequencyLater(): the increment of the frequency set last. */
    void settle() noexcept                    { increment = incrementFor (halfStep); }

    /** setFrequency (hzA) on a and setFrequency (hzB) on b, the two sines worked out together
        when both moved. */
    static void setFrequencies (QuadratureSine& a, double hzA, QuadratureSine& b, double hzB) noexcept
    {
        if (hzA != a.frequency && hzB != b.frequency)
        {
            const auto halfStepA = 0.5 * hzA * a.radiansPerHz;
            const auto halfStepB = 0.5 * hzB * b.radiansPerHz;

            if (std::abs (halfStepA) <= 1.5 && std::abs (halfStepB) <= 1.5)
            {
                const auto [sineA, sineB] = polynomialSines (halfStepA, halfStepB);
                a.frequency = hzA;
                a.halfStep = halfStepA;
                a.increment = 2.0 * sineA;
                b.frequency = hzB;
                b.halfStep = halfStepB;
                b.increment = 2.0 * sineB;
                return;
            }
        }

        a.setFrequency (hzA);
        b.setFrequency (hzB);
    }

    /** Back to the start of a cycle: cos 1, sin 0. */
    void reset() noexcept                     { cosine = 1.0; sine = 0.0; }

    /** The next step still returns its own value, but then leaves the generator at cos 1, sin 0. */
    void resetAfterNextStep() noexcept        { restartPending = true; }
    bool isRestartPending() const noexcept    { return restartPending; }

    /** Advances one sample and returns the new sine value. */
    double step() noexcept
    {
        const auto nextCos = cosine - increment * sine;
        const auto nextSin = sine + increment * nextCos;

        if (restartPending)
        {
            restartPending = false;
            reset();
        }
        else
        {
            cosine = nextCos;
            sine = nextSin;
        }

        return nextSin;
    }

    /** Once per output sample, before its steps. The changes of the increment since the last
        look are summed; once they pass driftLimit (which bounds how far the measure above can
        have moved) the measure is looked at, and where it strayed from 1 by more than
        unitTolerance the state is scaled back onto it. A held frequency is never looked at, so a
        held note's numbers are untouched. */
    void keepUnitAmplitude() noexcept
    {
        drift += std::abs (increment - lastIncrement);
        lastIncrement = increment;

        if (! (drift > driftLimit))
            return;

        drift = 0.0;
        const auto measure = unitMeasure (cosine, sine, increment);

        if (strays (measure))
        {
            cosine *= unitScale (measure);
            sine *= unitScale (measure);
        }
    }

    /** c² + s² − increment·c·s, in this order of operations (the lanes repeat it). */
    static double unitMeasure (double c, double s, double stepIncrement) noexcept
    {
        return c * c + s * s - stepIncrement * c * s;
    }

    /** Far enough from 1 to scale back; a silent (all zero) state is left alone. */
    static bool strays (double measure) noexcept
    {
        return measure > 0.0 && (measure - 1.0 > unitTolerance || 1.0 - measure > unitTolerance);
    }

    /** 1 / sqrt (measure): near 1 (all a moving frequency leaves) one Newton step does. */
    static double unitScale (double measure) noexcept
    {
        const auto far = measure - 1.0 >= 0.1 || 1.0 - measure >= 0.1;
        return far ? 1.0 / std::sqrt (measure) : 1.5 - 0.5 * measure;
    }

    /** About 5e-7 in level, -126 dB. */
    static constexpr double unitTolerance = 1.0e-6;

    /** The measure moves by at most the change of the increment times |c·s|, below 1.8: about
        3.4e-5, -95 dB in level, between looks. */
    static constexpr double driftLimit = 2.0e-5;

    /** Once per output sample, not per step: the values that matter never come near the threshold. */
    void flush() noexcept
    {
        cosine = flushDenormal (cosine);
        sine = flushDenormal (sine);
    }

    double getCosine() const noexcept         { return cosine; }
    double getSine() const noexcept           { return sine; }
    void setState (double newCosine, double newSine) noexcept { cosine = newCosine; sine = newSine; }

    double getRate() const noexcept           { return rate; }
    double getRadiansPerHz() const noexcept   { return radiansPerHz; }
    double getIncrement() const noexcept      { return increment; }

    /** What keepUnitAmplitude() keeps between samples: the increment it saw last and the sum of
        changes since it last looked (the oscillator bank carries them across). */
    double getLastIncrement() const noexcept  { return lastIncrement; }
    double getDrift() const noexcept          { return drift; }
    void setDrift (double lastSeen, double sum) noexcept { lastIncrement = lastSeen; drift = sum; }
    double getHalfStep() const noexcept       { return halfStep; }

private:
    double cosine = 1.0;
    double sine = 0.0;
    bool restartPending = false;
    double rate = 48000.0;
    double radiansPerHz = juce::MathConstants<double>::twoPi / 48000.0;
    double increment = 0.0;
    double halfStep = 0.0;     // of the frequency set last: increment = incrementFor (halfStep)
    double lastIncrement = 0.0, drift = 0.0;
    double frequency = 0.0;
};
