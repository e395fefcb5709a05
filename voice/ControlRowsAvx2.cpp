// Built with AVX2 (no fused multiply-add): four samples a step. Called only where the processor
// has AVX2.
#include "ControlRowsSteps.h"

void exp2RowAvx2 (const float* x, float* out, int count) noexcept
{
    exp2Row<4> (x, out, count);
}

void generatorRatesRowAvx2 (const controlRows::RateSettings& settings, const float* sweeps, int count, float* frequencies,
                            double* carrierHalfSteps, double* modulatorHalfSteps, float* periods) noexcept
{
    generatorRatesRow<4> (settings, sweeps, count, frequencies, carrierHalfSteps, modulatorHalfSteps, periods);
}

void mixGainsRowAvx2 (const float* mixes, int count, float* heldGains, float* gateGains) noexcept
{
    mixGainsRow<4> (mixes, count, heldGains, gateGains);
}
