// Built with AVX2 (and without fused multiply-add): two band-pass banks, eight lanes a step.
// Called only where the processor has AVX2; it includes nothing that other files share.
#include "BandPassBankRows.h"
#include "BandPassLanesOf.h"

namespace
{
// Four holds one bank's four lanes; Eight holds bank a's lanes in elements 0..3 and bank b's in
// 4..7, so one step works on both banks.
typedef float Four __attribute__ ((vector_size (16)));
typedef float Eight __attribute__ ((vector_size (32)));

// Joins four floats from each bank into one eight-wide vector; memcpy reads them without assuming
// any alignment of the rows.
Eight loadPair (const float* a, const float* b) noexcept
{
    Four x, y;
    __builtin_memcpy (&x, a, sizeof (x));
    __builtin_memcpy (&y, b, sizeof (y));
    return __builtin_shufflevector (x, y, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Splits an eight-wide vector back: elements 0..3 go to bank a, 4..7 to bank b.
void storePair (float* a, float* b, Eight v) noexcept
{
    const Four x = __builtin_shufflevector (v, v, 0, 1, 2, 3);
    const Four y = __builtin_shufflevector (v, v, 4, 5, 6, 7);
    __builtin_memcpy (a, &x, sizeof (x));
    __builtin_memcpy (b, &y, sizeof (y));
}
} // namespace

// Both banks use a's rate and piOverRate, so the caller must check the rates are equal, as
// BandPassBank::runPair does. Filter states stay in registers for the whole run and are written
// back once at the end.
void runBandPassPairAvx2 (const BandPassBankRows& a, const BandPassBankRows& b, int numSamples) noexcept
{
    auto s1Low = loadPair (a.lowState1, b.lowState1), s2Low = loadPair (a.lowState2, b.lowState2);
    auto s1High = loadPair (a.highState1, b.highState1), s2High = loadPair (a.highState2, b.highState2);
    const auto dampings = loadPair (a.damping, b.damping);

    for (int i = 0; i < numSamples; ++i)
    {
        // Rows are [sample × 4 + lane] in each bank, so one index steps both banks to sample i.
        const auto k = i * 4;
        const auto lowHz = loadPair (a.low + k, b.low + k), highHz = loadPair (a.high + k, b.high + k);
        const auto lowCoefficients = bandPassCoefficientsOf (lowHz, a.halfRate, a.piOverRate, dampings);
        const auto highCoefficients = bandPassCoefficientsOf (highHz, a.halfRate, a.piOverRate, dampings);
        const auto x = loadPair (a.samples + k, b.samples + k);

        // The two band-pass outputs are summed and written over the input samples in place.
        const Eight y = bandPassStepOf (lowCoefficients, x, s1Low, s2Low) + bandPassStepOf (highCoefficients, x, s1High, s2High);
        storePair (a.samples + k, b.samples + k, y);
    }

    storePair (a.lowState1, b.lowState1, s1Low);
    storePair (a.lowState2, b.lowState2, s2Low);
    storePair (a.highState1, b.highState1, s1High);
    storePair (a.highState2, b.highState2, s2High);
}
