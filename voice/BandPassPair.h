#pragma once

#include "BandPassLanesOf.h"

#include <cmath>

/** The voice's two resonant band-passes on one input: topology-preserving-transform state
    variable filters (g = tan (π cutoff / rate), R2 = 1 / resonance), their outputs summed.

    The LFO may move both cutoffs every sample, so the coefficients come from a rational tan
    (relative error below 2e-8, under single precision) in single precision, inline. */
class BandPassPair
{
public:
    void setSampleRate (float rate) noexcept
    {
        sampleRate = rate;
        halfRate = 0.5f * rate;
        piOverRate = pi / rate;
        lowCutoff = highCutoff = -1.0f;
    }

    /** Both filters share the resonance, about 0.7 .. 7. */
    void setResonance (float resonance) noexcept
    {
        if (resonance != currentResonance)
        {
            currentResonance = resonance;
            damping = static_cast<float> (1.0 / static_cast<double> (resonance));  // per block: as exact as it gets
            lowCutoff = highCutoff = -1.0f;
        }
    }

    /** Cutoffs in Hz, 20 .. rate / 2 − 10 (the caller limits them). Cheap when they hold still. */
    void setCutoffs (float low, float high) noexcept
    {
        if (low != lowCutoff)
        {
            lowCutoff = low;
            lowFilter.setG (tanOfPiTimes (low), damping);
        }

        if (high != highCutoff)
        {
            highCutoff = high;
            highFilter.setG (tanOfPiTimes (high), damping);
        }
    }

    static constexpr int maxRun = 64;

    /** The cutoffs move every sample while the LFO drives them: for a run of up to maxRun
        samples, each with its own pair of cutoffs (limited as for setCutoffs), replaces every
        sample with the filters' output, the same values process() would give one by one. The
        coefficients are worked out four samples at a time, the recursion then runs on them. */
    void processRun (const float* low, const float* high, float* samples, int numSamples) noexcept
    {
        Coefficients lowRun, highRun;
        coefficientsFor (low, lowRun, numSamples);
        coefficientsFor (high, highRun, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            lowFilter.setFrom (lowRun, i);
            highFilter.setFrom (highRun, i);
            samples[i] = process (samples[i]);
        }

        if (numSamples > 0)
        {
            lowCutoff = low[numSamples - 1];
            highCutoff = high[numSamples - 1];
        }
    }

    /** Sum of the two band-pass outputs for x. */
    float process (float x) noexcept
    {
        return lowFilter.process (x) + highFilter.process (x);
    }

    void reset() noexcept
    {
        lowFilter.reset();
        highFilter.reset();
    }

    bool stateIsFinite() const noexcept
    {
        // x - x is 0 for a finite x and not a number otherwise: one sum tells for all
        return (lowFilter.s1 - lowFilter.s1) + (lowFilter.s2 - lowFilter.s2) + (highFilter.s1 - highFilter.s1)
                   + (highFilter.s2 - highFilter.s2) == 0.0f;
    }

    float getSampleRate() const noexcept { return sampleRate; }

    typedef float Floats __attribute__ ((vector_size (16)));
    static constexpr int width = static_cast<int> (sizeof (Floats) / sizeof (float));

    using FourCoefficients = BandPassCoefficientsOf<Floats>;

    /** tanOfPiTimes() and the filters' coefficients for four cutoffs at once, each with its
        own damping, operation for operation as one by one. */
    static FourCoefficients coefficientsOf (Floats hz, float halfRate, float piOverRate, Floats damping) noexcept
    {
        return bandPassCoefficientsOf (hz, halfRate, piOverRate, damping);
    }

    /** tan (π hz / rate) for 0 < hz < rate / 2, as the filters use it. */
    float tanOfPiTimes (float hz) const noexcept
    {
        // Below a quarter of the rate directly, above it as 1 / tan of the rest to π/2, whose
        // difference rate/2 − hz is exact there: the steep end keeps its precision.
        if (hz <= 0.5f * halfRate)
            return tanNear0 (hz * piOverRate);

        return 1.0f / tanNear0 ((halfRate - hz) * piOverRate);
    }

private:
    friend class BandPassBank;

    static constexpr float pi = 3.14159265358979f;

    /** Padé form of tan, for 0 .. π/4. */
    static float tanNear0 (float x) noexcept
    {
        const auto x2 = x * x;
        return x * (945.0f - 105.0f * x2 + x2 * x2) / (945.0f - 420.0f * x2 + 15.0f * x2 * x2);
    }

    struct Coefficients
    {
        alignas (16) float g[maxRun], gPlusDamping[maxRun], h[maxRun];
    };

    /** tanOfPiTimes() and Filter::setG() for four cutoffs at once, operation for operation. */
    void coefficientsFor (const float* cutoffs, Coefficients& out, int numSamples) const noexcept
    {
        const Floats zero {}, dampings = zero + damping;

        for (int i = 0; i < numSamples; i += width)
        {
            // lanes past the run's end take a harmless cutoff; their results are not read
            Floats hz = zero + 1000.0f;

            if (i + width <= numSamples)
                __builtin_memcpy (&hz, cutoffs + i, sizeof (hz));
            else
                for (int lane = 0; lane < numSamples - i; ++lane)
                    hz[lane] = cutoffs[i + lane];

            const auto c = coefficientsOf (hz, halfRate, piOverRate, dampings);
            __builtin_memcpy (out.g + i, &c.g, sizeof (c.g));
            __builtin_memcpy (out.gPlusDamping + i, &c.gPlusDamping, sizeof (c.g));
            __builtin_memcpy (out.h + i, &c.h, sizeof (c.g));
        }
    }

    struct Filter
    {
        float g = 0.0f, gPlusDamping = 0.0f, h = 1.0f;
        float s1 = 0.0f, s2 = 0.0f;

        void setG (float newG, float damping) noexcept
        {
            g = newG;
            gPlusDamping = newG + damping;
            h = 1.0f / (1.0f + damping * newG + newG * newG);
        }

        void setFrom (const Coefficients& run, int i) noexcept
        {
            g = run.g[i];
            gPlusDamping = run.gPlusDamping[i];
            h = run.h[i];
        }

        float process (float x) noexcept
        {
            const auto highPass = h * (x - s1 * gPlusDamping - s2);
            const auto bandPass = highPass * g + s1;
            s1 = highPass * g + bandPass;
            const auto lowPass = bandPass * g + s2;
            s2 = bandPass * g + lowPass;
            return bandPass;
        }

        void reset() noexcept { s1 = s2 = 0.0f; }
    };

    float sampleRate = 44100.0f;
    float halfRate = 22050.0f;
    float piOverRate = pi / 44100.0f;
    float currentResonance = 0.0f;
    float damping = 1.0f;
    float lowCutoff = -1.0f, highCutoff = -1.0f;
    Filter lowFilter, highFilter;
};
