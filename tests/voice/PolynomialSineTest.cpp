#include "voice/PolynomialSine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PolynomialSine, PairGivesTheValuesOfTwoSingleSines)
{
    // The generators' rates come from the pair while the LFO moves them and from single sines
    // otherwise: a pitch must not depend on which way it was worked out, to the last bit.
    for (int i = -400; i <= 400; ++i)
    {
        const auto a = 1.5707963267948966 * i / 400.0;
        const auto b = 0.5 * std::sin (0.37 * i);
        const auto [sineA, sineB] = polynomialSines (a, b);
        ASSERT_EQ (sineA, polynomialSine (a)) << a;
        ASSERT_EQ (sineB, polynomialSine (b)) << b;
        EXPECT_NEAR (sineA, std::sin (a), 1.0e-13) << a;
    }
}
