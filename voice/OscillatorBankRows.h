#pragma once

// What the oscillator bank's stepping code sees, kept free of every other header: its source
// files are built for particular instruction sets and must not build anything shared.

/** Lane-major state and inputs of the bank, [sample × lanes + lane]. */
struct OscillatorBankRows
{
    static constexpr int lanes = 8;

    // Samples laterFrom .. laterTo − 1 of a lane: half steps in the increment rows, not yet turned.
    const int* laterFrom;
    const int* laterTo;
    double* carrierIncrement;
    double* modulatorIncrement;
    double* carrierCos;
    double* carrierSin;
    double* modulatorCos;
    double* modulatorSin;
    double* carrierLast;        // per lane: the increment of the sample before the rows,
    double* modulatorLast;
    double* carrierDrift;       // and the changes summed since the level was looked at
    double* modulatorDrift;
    double* lowpass1;
    double* lowpass2;
    float* held;
    float* count;
    const float* periodSamples;
    const float* widthTerm;
    const float* heldGain;
    const float* gateGain;
    const float* gateLevel;
    const float* gateModDepth;
    const float* jitter;
    float* output;
};

/** The stepping code, built for SSE2 (two lanes a step), AVX2 (four) and AVX-512 (eight); the
    lanes from usedLanes on (rounded up to a step) are left as they are. */
void runOscillatorBankSse2 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps,
                             double lowpassCoef, int usedLanes) noexcept;
void runOscillatorBankAvx2 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps,
                             double lowpassCoef, int usedLanes) noexcept;
void runOscillatorBankAvx512 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps,
                               double lowpassCoef, int usedLanes) noexcept;

/** The half steps of the rows turned into increments: two, four or eight lanes a step. */
void incrementsOfHalfStepsSse2 (const OscillatorBankRows& rows, int numSamples) noexcept;
void incrementsOfHalfStepsAvx2 (const OscillatorBankRows& rows, int numSamples) noexcept;
void incrementsOfHalfStepsAvx512 (const OscillatorBankRows& rows, int numSamples) noexcept;
