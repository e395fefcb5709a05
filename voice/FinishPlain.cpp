// Built for plain x86-64: a part's four lanes a step.
#include "FinishSteps.h"

void finishPartPlain (FinishRows& rows, int firstLane, int longest) noexcept
{
    finishLanes<4> (rows, firstLane, longest);
}
