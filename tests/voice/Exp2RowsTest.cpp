// exp2 a row at a time must give the C library's exp2f bit for bit, two or four at a time: a
// pitch ratio one unit off in the last place drifts an oscillator's phase until a gate flips.
#include "voice/Exp2Rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0 || (std::isnan (a) && std::isnan (b));
}

/** Every float in steps of 97 units in the last place across ±130, both signs: about 22 million. */
std::vector<float> denseInputs()
{
    std::vector<float> x;

    for (std::uint32_t bits = 0; bits < 0x43020000u; bits += 97u)
        for (const auto sign : { 0u, 0x80000000u })
        {
            const auto b = bits | sign;
            float v;
            std::memcpy (&v, &b, sizeof (v));
            x.push_back (v);
        }

    return x;
}
} // namespace

TEST (Exp2Rows, EqualsTheLibraryBitForBitAtEveryWidthAndRowLength)
{
    const auto x = denseInputs();
    std::vector<float> four (x.size()), two (x.size());
    exp2Rows::apply (x.data(), four.data(), static_cast<int> (x.size()));
    exp2Rows::applyTwoAtOnce (x.data(), two.data(), static_cast<int> (x.size()));

    long differing = 0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto expected = std::exp2 (x[i]);

        if (! sameBits (four[i], expected) || ! sameBits (two[i], expected))
            if (++differing <= 5)
                ADD_FAILURE() << std::hexfloat << "exp2 (" << x[i] << "): library " << expected << ", rows "
                              << four[i] << " / " << two[i];
    }

    EXPECT_EQ (differing, 0);

    // Rows of every length up to a few vectors, from odd starts: the tails included.
    for (int length = 1; length <= 11; ++length)
    {
        std::vector<float> out (static_cast<size_t> (length));
        exp2Rows::apply (x.data() + 1001, out.data(), length);

        for (int i = 0; i < length; ++i)
            EXPECT_TRUE (sameBits (out[static_cast<size_t> (i)], std::exp2 (x[static_cast<size_t> (1001 + i)])));
    }
}

TEST (Exp2Rows, ValuesOutsideTheTableGoToTheLibrary)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float x[] { 0.5f, 200.0f, -200.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 128.0f, -150.0f, 1.0f };
    float out[std::size (x)];
    exp2Rows::apply (x, out, static_cast<int> (std::size (x)));

    for (size_t i = 0; i < std::size (x); ++i)
        EXPECT_TRUE (sameBits (out[i], std::exp2 (x[i]))) << x[i];

    EXPECT_EQ (out[1], inf);
    EXPECT_EQ (out[4], 0.0f);
    EXPECT_EQ (exp2Rows::of (-3.0f), 0.125f);
}
