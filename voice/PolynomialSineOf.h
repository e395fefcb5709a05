#pragma once

// No includes and internal linkage: the oscillator bank's code built for particular instruction
// sets uses it too, and must share no function with the rest of the program.

/** sin (x) for |x| ≤ π/2 from its Taylor series to x^17, without a library call: relative error
    below 5e-14 (a few units in the last place of a double up to π/4). The voices take several
    sines a sample while the LFO moves their pitch or mix. For a double, or for a vector of
    doubles: each lane gets the same operations in the same order. */
template <typename Doubles>
static inline Doubles polynomialSineOf (Doubles x) noexcept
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
