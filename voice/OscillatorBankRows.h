#pragma once

// What the oscillator bank's stepping code sees, kept free of every other header: its source
// files are built for particular instruction sets and must not build anything shared.

/** Lane-major state and inputs of the bank, [sample × lanes + lane]. */
struct OscillatorBankRows
{
    static constexpr int lanes = 4;

    double* carrierCos;
    double* carrierSin;
    double* modulatorCos;
    double* modulatorSin;
    double* lowpass1;
    double* lowpass2;
    float* held;
    float* count;
    const double* carrierIncrement;
    const double* modulatorIncrement;
    const float* periodSamples;
    const float* widthTerm;
    const float* heldGain;
    const float* gateGain;
    const float* gateLevel;
    const float* gateModDepth;
    const float* jitter;
    float* output;
};

/** The stepping code, built once for SSE2 (two lanes a step) and once for AVX2 (four). */
void runOscillatorBankSse2 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps, double lowpassCoef) noexcept;
void runOscillatorBankAvx2 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps, double lowpassCoef) noexcept;
