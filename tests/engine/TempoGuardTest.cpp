/*
 * Checks usableTempo against a table of inputs. Zero, negative, infinite and NaN tempi all become
 * 120. Finite positive tempi are held to 1..1000, so 1.0e-300 gives 1 and 1000.5 gives 1000.
 */
#include "engine/TempoGuard.h"

#include <gtest/gtest.h>

#include <limits>

TEST (TempoGuard, UnusableTempiGive120AndTheRestIsHeldTo1To1000)
{
    struct Case { double bpm; double expected; };

    const auto infinite = std::numeric_limits<double>::infinity();

    for (const auto c : { Case { 0.0, 120.0 }, Case { -0.0, 120.0 }, Case { -5.0, 120.0 }, Case { -infinite, 120.0 },
                          Case { std::numeric_limits<double>::quiet_NaN(), 120.0 }, Case { infinite, 120.0 },
                          Case { 1.0e30, 1000.0 }, Case { 1000.5, 1000.0 }, Case { 1.0e-300, 1.0 }, Case { 0.5, 1.0 },
                          Case { 95.5, 95.5 }, Case { 1.0, 1.0 }, Case { 1000.0, 1000.0 }, Case { 120.0, 120.0 } })
    {
        EXPECT_EQ (usableTempo (c.bpm), c.expected) << c.bpm;
    }
}
