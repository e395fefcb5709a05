// Built with AVX2 (and without fused multiply-add): both parts' eight lanes a step. Called only
// where the processor has AVX2; it includes nothing that other files share.
#include "FinishSteps.h"

void finishBothPartsAvx2 (FinishRows& rows, int longest) noexcept
{
    finishLanes<8> (rows, 0, longest);
}
