/*
 * Sends rows either to four-value AVX2 code or to two-value code, by a processor check made once
 * and cached; applyTwoAtOnce takes the two-value path on every processor.
 */
#include "Exp2Rows.h"

#include "Exp2RowsSteps.h"

void exp2RowAvx2 (const float* x, float* out, int count) noexcept;

namespace exp2Rows
{
void applyTwoAtOnce (const float* x, float* out, int count) noexcept
{
    exp2Row<2> (x, out, count);
}

void apply (const float* x, float* out, int count) noexcept
{
    static const bool avx2 = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();

    if (avx2)
        exp2RowAvx2 (x, out, count);
    else
        exp2Row<2> (x, out, count);
}
} // namespace exp2Rows
