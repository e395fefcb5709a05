#pragma once

// What the code that finishes the voices' chain sees, kept free of every other header: its source
// files are built for particular instruction sets and must not build anything shared.

/** The end of eight voices' chain with the 2B filter fully in, one voice a lane: the filter's
    mix and gain, the DC blocker and the zero-crossing saturator, and the output added into the
    channels in lane order. */
struct FinishRows
{
    static constexpr int lanes = 8;

    float mix[lanes], gain[lanes], dcCoefficient[lanes];
    int played[lanes];
    int saturation[lanes];   // −1 where the saturator is switched on, else 0

    // per lane, in and out
    float x1[lanes], y1[lanes], history0[lanes], history1[lanes];
    int saturationOn[lanes], wasPositive[lanes];   // −1 or 0

    // per part of four lanes: [sample × 4 + lane]
    const float* amps[lanes / 4];
    const float* filtered[lanes / 4];

    float* const* channels;
    int numChannels, startSample, count;
};

/** Lanes firstLane .. firstLane + 3 (one part) for longest samples, in plain x86-64. */
void finishPartPlain (FinishRows& rows, int firstLane, int longest) noexcept;

/** All eight lanes for longest samples at once; only where the processor has AVX2. */
void finishBothPartsAvx2 (FinishRows& rows, int longest) noexcept;
