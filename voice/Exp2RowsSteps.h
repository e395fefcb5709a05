#pragma once

// The exp2 code, included by each source file built for a particular instruction set, with
// internal linkage and nothing from the standard library's inline functions: no inline function
// built for AVX2 can stand in for a plain one elsewhere.

#include <cstdint>

namespace
{
// 2^(i/32), each the nearest double, with i/32's share of the exponent taken out (i << 47), so
// that adding the bits of the rounded x × 32 shifted into the exponent scales it (unsigned: the
// shift and the sum wrap as the bit patterns need).
constexpr std::uint64_t exp2Table[32] {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

// Vector types by lane count (an alias template would lose the attribute).
template <int L> struct RowVectors;

template <> struct RowVectors<2>
{
    typedef float Floats __attribute__ ((vector_size (8)));
    typedef double Doubles __attribute__ ((vector_size (16)));
    typedef std::uint64_t Longs __attribute__ ((vector_size (16)));
};

template <> struct RowVectors<8>
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef double Doubles __attribute__ ((vector_size (64)));
    typedef std::uint64_t Longs __attribute__ ((vector_size (64)));
};

template <> struct RowVectors<4>
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef double Doubles __attribute__ ((vector_size (32)));
    typedef std::uint64_t Longs __attribute__ ((vector_size (32)));
};

/** L values at once, each within ±128: x = k/32 + r with |r| <= 1/64, then 2^(k/32) from the
    table and 2^r from the cubic. */
template <int L>
inline typename RowVectors<L>::Floats exp2Lanes (typename RowVectors<L>::Floats x) noexcept
{
    using D = typename RowVectors<L>::Doubles;
    using Longs = typename RowVectors<L>::Longs;
    constexpr double shift = 0x1.8p+47;   // adding it rounds to a multiple of 1/32
    constexpr double c0 = 0x1.c6af84b912394p-5, c1 = 0x1.ebfce50fac4f3p-3, c2 = 0x1.62e42ff0c52d6p-1;

    const auto xd = __builtin_convertvector (x, D);
    auto kd = xd + shift;
    Longs ki;
    __builtin_memcpy (&ki, &kd, sizeof (ki));
    kd = kd - shift;
    const auto r = xd - kd;

    Longs bits;

    for (int lane = 0; lane < L; ++lane)
        bits[lane] = exp2Table[ki[lane] & 31];

    bits += ki << 47;
    D s;
    __builtin_memcpy (&s, &bits, sizeof (s));

    const auto z = c0 * r + c1;
    const auto r2 = r * r;
    const auto y = z * r2 + (c2 * r + 1.0);
    return __builtin_convertvector (y * s, typename RowVectors<L>::Floats);
}

/** A whole vector from a row, or only what is left of it (the rest 0). */
template <typename Vector, typename Element>
inline Vector loadRow (const Element* source, int available) noexcept
{
    constexpr auto lanes = static_cast<int> (sizeof (Vector) / sizeof (Element));
    Vector v {};

    if (available >= lanes)
        __builtin_memcpy (&v, source, sizeof (v));
    else
        for (int lane = 0; lane < available; ++lane)
            v[lane] = source[lane];

    return v;
}

/** A whole vector into a row, or only as much as is left of it. */
template <typename Vector, typename Element>
inline void storeRow (Element* target, Vector v, int available) noexcept
{
    constexpr auto lanes = static_cast<int> (sizeof (Vector) / sizeof (Element));

    if (available >= lanes)
        __builtin_memcpy (target, &v, sizeof (v));
    else
        for (int lane = 0; lane < available; ++lane)
            target[lane] = v[lane];
}

template <int L>
inline void exp2Row (const float* x, float* out, int count) noexcept
{
    using F = typename RowVectors<L>::Floats;
    auto inRange = true;

    for (int i = 0; i < count; ++i)
        inRange = inRange && __builtin_fabsf (x[i]) < 128.0f;   // false for not a number

    if (! inRange)
    {
        for (int i = 0; i < count; ++i)
            out[i] = __builtin_exp2f (x[i]);   // the library's own

        return;
    }

    for (int i = 0; i < count; i += L)
        storeRow (out + i, exp2Lanes<L> (loadRow<F> (x + i, count - i)), count - i);
}

} // namespace
