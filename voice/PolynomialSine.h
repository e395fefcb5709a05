#pragma once

#include "PolynomialSineOf.h"

#include <utility>

inline double polynomialSine (double x) noexcept
{
    return polynomialSineOf (x);
}

/** Two sines side by side in one register: the same values as two calls, in about the time of
    one, as each is a long chain of dependent steps. */
inline std::pair<double, double> polynomialSines (double a, double b) noexcept
{
    typedef double Pair __attribute__ ((vector_size (16)));
    const auto sines = polynomialSineOf (Pair { a, b });
    return { sines[0], sines[1] };
}
