// Built with AVX2 (and without fused multiply-add): four lanes a step. Called only where the
// processor has AVX2; it includes nothing that other files share.
#include "ControlBankSteps.h"

void runControlBankAvx2 (ControlBankRows& rows, int numSamples, int usedLanes) noexcept
{
    for (int firstLane = 0; firstLane < usedLanes; firstLane += 4)
        runControlLanes<4> (rows, numSamples, firstLane);
}
