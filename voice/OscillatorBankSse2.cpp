// Built for plain x86-64: SSE2, two lanes a step.
#include "OscillatorBankSteps.h"

void runOscillatorBankSse2 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps, double lowpassCoef,
                           int usedLanes) noexcept
{
    runAll<2> (rows, numSamples, followsNote, subSteps, lowpassCoef, usedLanes);
}

void incrementsOfHalfStepsSse2 (const OscillatorBankRows& rows, int numSamples) noexcept
{
    incrementsOfHalfSteps<2> (rows, numSamples);
}
