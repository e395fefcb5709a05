// Built with AVX-512 (and without fused multiply-add): the eight lanes a step. Called only where
// the processor has it; it includes nothing that other files share.
#include "ControlBankSteps.h"

void runControlBankAvx512 (ControlBankRows& rows, int numSamples, int usedLanes) noexcept
{
    static_cast<void> (usedLanes);
    runControlLanes<8> (rows, numSamples, 0);
}
