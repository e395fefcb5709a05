#pragma once

// No includes and internal linkage: the band-pass code built for particular instruction sets uses
// it too, and must share no function with the rest of the program.

/** A band-pass stage's coefficients for several cutoffs at once, one a lane. */
template <typename Floats>
struct BandPassCoefficientsOf
{
    Floats g, gPlusDamping, h;
};

/** tan (π hz / rate) by its rational form (below a quarter of the rate directly, above it as
    1 / tan of the rest to π/2) and the state-variable filter's coefficients, for a vector of
    cutoffs, each with its own damping: each lane the operations BandPassPair takes for one. */
template <typename Floats>
static inline BandPassCoefficientsOf<Floats> bandPassCoefficientsOf (Floats hz, float halfRate, float piOverRate,
                                                                    Floats damping) noexcept
{
    const Floats zero {}, one = zero + 1.0f, quarterRate = zero + 0.5f * halfRate;
    const auto low = hz <= quarterRate;
    const auto x = low ? hz * piOverRate : (halfRate - hz) * piOverRate;
    const auto x2 = x * x;
    const auto t = x * (945.0f - 105.0f * x2 + x2 * x2) / (945.0f - 420.0f * x2 + 15.0f * x2 * x2);
    const auto g = low ? t : one / t;
    return { g, g + damping, one / (one + damping * g + g * g) };
}

/** One step of the state-variable filter for a vector of lanes: the band-pass output. */
template <typename Floats>
static inline Floats bandPassStepOf (const BandPassCoefficientsOf<Floats>& c, Floats x, Floats& s1, Floats& s2) noexcept
{
    const auto highPass = c.h * (x - s1 * c.gPlusDamping - s2);
    const auto bandPass = highPass * c.g + s1;
    s1 = highPass * c.g + bandPass;
    const auto lowPass = bandPass * c.g + s2;
    s2 = bandPass * c.g + lowPass;
    return bandPass;
}
