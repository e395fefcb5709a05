// Built with AVX2 (and without fused multiply-add): the four lanes a step. Called only where the
// processor has AVX2; it includes nothing that other files share.
#include "ControlBankSteps.h"

void runControlBankAvx2 (ControlBankRows& rows, int numSamples) noexcept
{
    runControlLanes (rows, numSamples);
}
