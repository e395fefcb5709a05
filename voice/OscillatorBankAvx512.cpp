// Built with AVX-512 (and without fused multiply-add): eight lanes a step. Called only where the
// processor has it; it includes nothing that other files share.
#include "OscillatorBankSteps.h"

void runOscillatorBankAvx512 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps, double lowpassCoef,
                              int usedLanes) noexcept
{
    runAll<8> (rows, numSamples, followsNote, subSteps, lowpassCoef, usedLanes);
}

void incrementsOfHalfStepsAvx512 (const OscillatorBankRows& rows, int numSamples) noexcept
{
    incrementsOfHalfSteps<8> (rows, numSamples);
}
