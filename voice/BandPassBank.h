#pragma once

#include "BandPassBankRows.h"
#include "BandPassPair.h"

/** The band-pass pairs of four voices run together, one voice a lane. A pair alone is one long
    chain of dependent steps a sample; four side by side take about the time of one. Each lane
    gives the numbers its BandPassPair::processRun() would: the same operations in the same order.

    Audio thread: fixed-size members, nothing allocates. */
class BandPassBank
{
public:
    static constexpr int lanes = BandPassPair::width;
    static constexpr int maxRun = BandPassPair::maxRun;

    /** True when the pairs can share a run: the bank takes the rate of the first lane. */
    static bool canShare (const BandPassPair& a, const BandPassPair& b) noexcept
    {
        return a.halfRate == b.halfRate && a.piOverRate == b.piOverRate;
    }

    /** Takes a pair's state and damping into a lane. */
    void load (int lane, const BandPassPair& pair) noexcept
    {
        halfRate = pair.halfRate;
        piOverRate = pair.piOverRate;
        damping[lane] = pair.damping;
        lowState1[lane] = pair.lowFilter.s1;
        lowState2[lane] = pair.lowFilter.s2;
        highState1[lane] = pair.highFilter.s1;
        highState2[lane] = pair.highFilter.s2;
    }

    /** A lane without a voice: at rest, so it carries nothing from an earlier run. */
    void clearLane (int lane) noexcept
    {
        damping[lane] = 1.0f;
        lowState1[lane] = lowState2[lane] = highState1[lane] = highState2[lane] = 0.0f;
    }

    /** Gives a lane's state back after run(), as if the pair had run its first numSamples. A
        lane filled past them ran on through the filling: only a voice that fell silent there
        has fewer, and its next note starts its filters from rest. */
    void store (int lane, BandPassPair& pair, int numSamples) const noexcept
    {
        pair.lowFilter.s1 = lowState1[lane];
        pair.lowFilter.s2 = lowState2[lane];
        pair.highFilter.s1 = highState1[lane];
        pair.highFilter.s2 = highState2[lane];

        if (numSamples > 0)
        {
            const auto last = (numSamples - 1) * lanes + lane;
            // the coefficients of the last sample, as the pair's own run leaves them
            pair.lowFilter.setG (pair.tanOfPiTimes (low[last]), damping[lane]);
            pair.highFilter.setG (pair.tanOfPiTimes (high[last]), damping[lane]);
            pair.lowCutoff = low[last];
            pair.highCutoff = high[last];
        }
    }

    /** Sample i of a lane: its two cutoffs (limited as for BandPassPair::setCutoffs) and input. */
    void setSample (int lane, int i, float lowHz, float highHz, float input) noexcept
    {
        const auto k = i * lanes + lane;
        low[k] = lowHz;
        high[k] = highHz;
        samples[k] = input;
    }

    /** Sample i of every lane at once. */
    void setSamples (int i, BandPassPair::Floats lowHz, BandPassPair::Floats highHz, BandPassPair::Floats input) noexcept
    {
        store4 (low + i * lanes, lowHz);
        store4 (high + i * lanes, highHz);
        store4 (samples + i * lanes, input);
    }

    /** Silence through harmless cutoffs for samples from .. to − 1 of a lane without a voice
        there; what the lane's state becomes is not given back. */
    void fillLane (int lane, int from, int to) noexcept
    {
        for (int i = from; i < to; ++i)
            setSample (lane, i, 1000.0f, 1000.0f, 0.0f);
    }

    /** Replaces the first numSamples of every lane by its pair's output. */
    void run (int numSamples) noexcept
    {
        auto s1Low = load4 (lowState1), s2Low = load4 (lowState2), s1High = load4 (highState1), s2High = load4 (highState2);
        const auto dampings = load4 (damping);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto k = i * lanes;
            const auto lowCoefficients = BandPassPair::coefficientsOf (load4 (low + k), halfRate, piOverRate, dampings);
            const auto highCoefficients = BandPassPair::coefficientsOf (load4 (high + k), halfRate, piOverRate, dampings);
            const auto x = load4 (samples + k);

            const Floats y = step (lowCoefficients, x, s1Low, s2Low) + step (highCoefficients, x, s1High, s2High);
            store4 (samples + k, y);
        }

        store4 (lowState1, s1Low);
        store4 (lowState2, s2Low);
        store4 (highState1, s1High);
        store4 (highState2, s2High);
    }

    /** Two banks' runs of numSamples: side by side where the processor has AVX2 and both run
        at the same rate, else one after the other. Each gives what its own run() gives. */
    static void runPair (BandPassBank& a, BandPassBank& b, int numSamples) noexcept
    {
        static const bool avx2 = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();

        if (avx2 && a.halfRate == b.halfRate && a.piOverRate == b.piOverRate)
        {
            runBandPassPairAvx2 (a.rows(), b.rows(), numSamples);
        }
        else
        {
            a.run (numSamples);
            b.run (numSamples);
        }
    }

    float getOutput (int lane, int i) const noexcept { return samples[i * lanes + lane]; }

    /** Every lane's output, [sample × lanes + lane]. */
    const float* getOutputs() const noexcept { return samples; }

private:
    using Floats = BandPassPair::Floats;

    BandPassBankRows rows() noexcept
    {
        return { halfRate, piOverRate, damping, lowState1, lowState2, highState1, highState2, low, high, samples };
    }

    static Floats load4 (const float* source) noexcept
    {
        Floats v;
        __builtin_memcpy (&v, source, sizeof (v));
        return v;
    }

    static void store4 (float* target, Floats v) noexcept { __builtin_memcpy (target, &v, sizeof (v)); }

    /** BandPassPair's Filter::process, a lane each. */
    static Floats step (const BandPassPair::FourCoefficients& c, Floats x, Floats& s1, Floats& s2) noexcept
    {
        return bandPassStepOf (c, x, s1, s2);
    }

    float halfRate = 22050.0f, piOverRate = 3.14159265358979f / 44100.0f;
    alignas (16) float damping[lanes] {};
    alignas (16) float lowState1[lanes] {}, lowState2[lanes] {}, highState1[lanes] {}, highState2[lanes] {};
    alignas (16) float low[maxRun * lanes] {}, high[maxRun * lanes] {}, samples[maxRun * lanes] {};
};
