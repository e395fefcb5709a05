#pragma once

#include <utility>

/** sin (x) for |x| ≤ π/2 from its Taylor series to x^17, without a library call: relative error
    below 5e-14 (a few units in the last place of a double up to π/4). The voices take several
    sines a sample while the LFO moves their pitch or mix. For a double, or for a vector of
    doubles: each lane gets the same operations in the same order. */
template <typename Doubles>
inline Doubles polynomialSineOf (Doubles x) noexcept
{
    const auto x2 = x * x;
    Doubles sum = Doubles {} + 1.0 / 355687428096000.0;  // 1/17!
    sum = -1.0 / 1307674368000.0 + x2 * sum;     // 1/15!
    sum = 1.0 / 6227020800.0 + x2 * sum;         // 1/13!
    sum = -1.0 / 39916800.0 + x2 * sum;          // 1/11!
    sum = 1.0 / 362880.0 + x2 * sum;             // 1/9!
    sum = -1.0 / 5040.0 + x2 * sum;              // 1/7!
    sum = 1.0 / 120.0 + x2 * sum;                // 1/5!
    sum = -1.0 / 6.0 + x2 * sum;                 // 1/3!
    sum = 1.0 + x2 * sum;
    return x * sum;
}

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
