#pragma once

// What the control bank's stepping code sees, kept free of every other header: its source files
// are built for particular instruction sets and must not build anything shared.

/** Eight voices' control for a piece, one voice a lane: what holds through the piece, the state
    that carries from sample to sample, the LFO and envelope rows in, and the oscillator bank's
    input rows out ([sample × lanes + lane]). */
struct ControlBankRows
{
    static constexpr int lanes = 8;
    static constexpr int maxSamples = 64;

    // what moves, alike in every lane
    int trackingMode;
    bool noiseOn, sweepEndMoves, widthMoves, mixMoves, widthLfoOn;

    // per lane, through the piece
    int played[lanes];
    float noteHz[lanes], bend[lanes], ratio[lanes], beat[lanes], runRate[lanes], heldPeriod[lanes];
    float velocity[lanes], widthKnob[lanes], envelopeToWidth[lanes], widthLfoDepth[lanes], widthHold[lanes];
    float pitchDepth[lanes], sweepEnd[lanes], mixDepth[lanes], baseMix[lanes];
    double highest[lanes], carrierRadians[lanes], modulatorRadians[lanes], smoothCoef[lanes];

    // per lane, in and out: what the last played sample leaves
    float endRatio[lanes], endSemitones[lanes], lastSweep[lanes], settled[lanes], width[lanes], mix[lanes];
    float heldGain[lanes], gateGain[lanes], gateLevel[lanes], gateModDepth[lanes];
    double smoothed[lanes];

    // per lane rows
    const float (*lfo)[maxSamples];
    const float (*envelope)[maxSamples];
    const float (*noise)[maxSamples];   // each sample's level jitter
    float (*frequency)[maxSamples];

    // the oscillator bank's input rows
    double* carrierIncrement;
    double* modulatorIncrement;
    float* periodSamples;
    float* widthTerm;
    float* heldGainRow;
    float* gateGainRow;
    float* gateLevelRow;
    float* gateModDepthRow;
    float* jitterRow;
};

/** The stepping code, built for plain x86-64 and AVX2 (four lanes a step, those from usedLanes
    on, rounded up to a step, left out) and AVX-512 (all eight at once). */
void runControlBankSse2 (ControlBankRows& rows, int numSamples, int usedLanes) noexcept;
void runControlBankAvx2 (ControlBankRows& rows, int numSamples, int usedLanes) noexcept;
void runControlBankAvx512 (ControlBankRows& rows, int numSamples, int usedLanes) noexcept;
