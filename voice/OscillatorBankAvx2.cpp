// Built with AVX2 (and without fused multiply-add): four lanes a step. Called only where the
// processor has AVX2; it includes nothing that other files share.
#include "OscillatorBankSteps.h"

void runOscillatorBankAvx2 (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps, double lowpassCoef,
                           int usedLanes) noexcept
{
    runAll<4> (rows, numSamples, followsNote, subSteps, lowpassCoef, usedLanes);
}

void incrementsOfHalfStepsAvx2 (const OscillatorBankRows& rows, int numSamples) noexcept
{
    incrementsOfHalfSteps<4> (rows, numSamples);
}
