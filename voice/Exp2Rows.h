#pragma once

/** 2^x for rows of single-precision values, rounded exactly as the C library's exp2f rounds
    them (a 32-entry table of 2^(i/32) and a cubic in double precision, which leaves the same
    float with or without fused multiply-adds): a pitch ratio one unit off in the last place
    would drift an oscillator's phase until a gate flips. Four values a step with AVX2, two with
    SSE2; values outside ±128 (and not a number) go to the library itself.

    Audio thread: no allocation, no lock. */
namespace exp2Rows
{
void apply (const float* x, float* out, int count) noexcept;

inline float of (float x) noexcept
{
    float y;
    apply (&x, &y, 1);
    return y;
}

/** Two values a step whatever the processor: for comparing the two. */
void applyTwoAtOnce (const float* x, float* out, int count) noexcept;
} // namespace exp2Rows
