// Built for plain x86-64: four lanes at a time, their doubles two at a time.
#include "ControlBankSteps.h"

void runControlBankSse2 (ControlBankRows& rows, int numSamples, int usedLanes) noexcept
{
    for (int firstLane = 0; firstLane < usedLanes; firstLane += 4)
        runControlLanes<4> (rows, numSamples, firstLane);
}
