// Built for plain x86-64: the compiler steps the four lanes' doubles two at a time.
#include "ControlBankSteps.h"

void runControlBankSse2 (ControlBankRows& rows, int numSamples) noexcept
{
    runControlLanes (rows, numSamples);
}
