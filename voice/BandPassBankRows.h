#pragma once

// What the band-pass pair code built for AVX2 sees of a BandPassBank, kept free of every other
// header: its source file is built for a particular instruction set and must not build anything
// shared.

/** One bank's four lanes: rates, dampings and states, and the cutoff and sample rows
    ([sample × 4 + lane]); the samples are replaced by the output. */
struct BandPassBankRows
{
    float halfRate, piOverRate;
    const float* damping;
    float* lowState1;
    float* lowState2;
    float* highState1;
    float* highState2;
    const float* low;
    const float* high;
    float* samples;
};

/** Two banks' runs of numSamples (both at the same rate) side by side, eight lanes a step: the
    numbers each bank's own run gives. Only where the processor has AVX2. */
void runBandPassPairAvx2 (const BandPassBankRows& a, const BandPassBankRows& b, int numSamples) noexcept;
