/*
 * Routes controlRows' exp2, generator rates and mix gains either to four-sample AVX2 rows or to
 * two-sample rows, chosen by a processor check that runs once and is then cached. The twoLanes
 * functions always use the two-sample templates, whatever the processor. The AVX2 entry points are
 * defined in a file built for that instruction set and are reached only when hasAvx2 returns true.
 */
#include "ControlRows.h"

#include "ControlRowsSteps.h"

// These are defined in the AVX2-built file, and this file calls them only behind hasAvx2.
void exp2RowAvx2 (const float* x, float* out, int count) noexcept;
void generatorRatesRowAvx2 (const controlRows::RateSettings& settings, const float* sweeps, int count, float* frequencies,
                            double* carrierHalfSteps, double* modulatorHalfSteps, float* periods) noexcept;
void mixGainsRowAvx2 (const float* mixes, int count, float* heldGains, float* gateGains) noexcept;

namespace controlRows
{
namespace
{
bool hasAvx2() noexcept
{
    // The lambda runs on the first call only, and the language runs it just once even when threads
    // reach it together; __builtin_cpu_init fills in the data that __builtin_cpu_supports reads.
    static const bool avx2 = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();
    return avx2;
}
} // namespace

namespace twoLanes
{
void exp2 (const float* x, float* out, int count) noexcept
{
    exp2Row<2> (x, out, count);
}

void generatorRates (const RateSettings& settings, const float* sweeps, int count, float* frequencies,
                     double* carrierHalfSteps, double* modulatorHalfSteps, float* periods) noexcept
{
    generatorRatesRow<2> (settings, sweeps, count, frequencies, carrierHalfSteps, modulatorHalfSteps, periods);
}

void mixGains (const float* mixes, int count, float* heldGains, float* gateGains) noexcept
{
    mixGainsRow<2> (mixes, count, heldGains, gateGains);
}
} // namespace twoLanes

void exp2 (const float* x, float* out, int count) noexcept
{
    hasAvx2() ? exp2RowAvx2 (x, out, count) : twoLanes::exp2 (x, out, count);
}

void generatorRates (const RateSettings& settings, const float* sweeps, int count, float* frequencies,
                     double* carrierHalfSteps, double* modulatorHalfSteps, float* periods) noexcept
{
    if (hasAvx2())
        generatorRatesRowAvx2 (settings, sweeps, count, frequencies, carrierHalfSteps, modulatorHalfSteps, periods);
    else
        twoLanes::generatorRates (settings, sweeps, count, frequencies, carrierHalfSteps, modulatorHalfSteps, periods);
}

void mixGains (const float* mixes, int count, float* heldGains, float* gateGains) noexcept
{
    hasAvx2() ? mixGainsRowAvx2 (mixes, count, heldGains, gateGains) : twoLanes::mixGains (mixes, count, heldGains, gateGains);
}
} // namespace controlRows
