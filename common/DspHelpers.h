#pragma once

#include <cmath>

/** 2^(1/12): pitch wheel, oscillator sweep and ratios, filter shift. */
inline constexpr double semitoneRatio = 1.0594630943592953;

/** Magnitudes below this are flushed to zero in feedback paths. */
inline constexpr double denormalThreshold = 1.1754943508222875e-29;

template <typename T>
inline T flushDenormal (T value) noexcept
{
    return (value < static_cast<T> (denormalThreshold) && value > static_cast<T> (-denormalThreshold)) ? T (0) : value;
}
