// Built with AVX2 (no fused multiply-add): four samples a step. Called only where the processor
// has AVX2.
#include "Exp2RowsSteps.h"

void exp2RowAvx2 (const float* x, float* out, int count) noexcept
{
    exp2Row<4> (x, out, count);
}
