// Control rows must give the per-sample code's values bit for bit, two or four at a time: a
// pitch ratio one unit off in the last place drifts an oscillator's phase until a gate flips.
// (That the voices' rows equal their per-sample control is held by the bank test.)
#include "voice/ControlRows.h"
#include "voice/PolynomialSine.h"

#include <juce_core/juce_core.h>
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

TEST (ControlRows, Exp2EqualsTheLibraryBitForBitAtEveryWidthAndRowLength)
{
    const auto x = denseInputs();
    std::vector<float> four (x.size()), two (x.size());
    controlRows::exp2 (x.data(), four.data(), static_cast<int> (x.size()));
    controlRows::twoLanes::exp2 (x.data(), two.data(), static_cast<int> (x.size()));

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
        controlRows::exp2 (x.data() + 1001, out.data(), length);

        for (int i = 0; i < length; ++i)
            EXPECT_TRUE (sameBits (out[static_cast<size_t> (i)], std::exp2 (x[static_cast<size_t> (1001 + i)])));
    }
}

TEST (ControlRows, Exp2OfValuesOutsideTheTableGoesToTheLibrary)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float x[] { 0.5f, 200.0f, -200.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 128.0f, -150.0f, 1.0f };
    float out[std::size (x)];
    controlRows::exp2 (x, out, static_cast<int> (std::size (x)));

    for (size_t i = 0; i < std::size (x); ++i)
        EXPECT_TRUE (sameBits (out[i], std::exp2 (x[i]))) << x[i];

    EXPECT_EQ (out[1], inf);
    EXPECT_EQ (out[4], 0.0f);
    EXPECT_EQ (controlRows::exp2Of (-3.0f), 0.125f);
}

TEST (ControlRows, RatesAndGainsAreTheSameTwoOrFourAtATime)
{
    std::vector<float> sweeps, mixes;

    for (int i = 0; i < 61; ++i)
    {
        sweeps.push_back (0.125f + 0.13f * static_cast<float> (i));
        mixes.push_back (static_cast<float> (i) / 60.0f);
    }

    struct Mode
    {
        int trackingMode;
        bool noiseOn;
    };

    for (const auto mode : { Mode { 0, false }, Mode { 0, true }, Mode { 1, false }, Mode { 2, false } })
    {
        controlRows::RateSettings s;
        s.noteHz = 523.25f;
        s.bendFactor = 1.0293f;
        s.ratio = mode.trackingMode == 0 ? 440.0f : 1.5f;
        s.beat = 0.003f;
        s.runRate = 192000.0f;
        s.trackingMode = mode.trackingMode;
        s.noiseOn = mode.noiseOn;
        s.highest = 3000.0;   // the top sweeps reach it
        s.carrierRadiansPerHz = s.modulatorRadiansPerHz = 6.283185307179586 / 192000.0;
        s.heldPeriod = 77.0f;

        // odd lengths leave a part-filled vector at the end
        for (const int count : { 1, 3, 61 })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode.trackingMode << ", noise " << mode.noiseOn << ", " << count);
            std::vector<float> f4 (64, -1.0f), f2 (64, -1.0f), p4 (64, -1.0f), p2 (64, -1.0f);
            std::vector<double> c4 (64, -1.0), c2 (64, -1.0), m4 (64, -1.0), m2 (64, -1.0);
            controlRows::generatorRates (s, sweeps.data(), count, f4.data(), c4.data(), m4.data(), p4.data());
            controlRows::twoLanes::generatorRates (s, sweeps.data(), count, f2.data(), c2.data(), m2.data(), p2.data());
            EXPECT_EQ (f4, f2);
            EXPECT_EQ (c4, c2);
            EXPECT_EQ (m4, m2);
            EXPECT_EQ (p4, p2);
            EXPECT_EQ (f4[static_cast<size_t> (count)], -1.0f);   // nothing written past the row

            if (count == 61)   // the top sweeps push the carrier to the limit
            {
                EXPECT_EQ (c4[60], 0.5 * s.highest * s.carrierRadiansPerHz);
            }

            const auto clockHz = mode.trackingMode == 0 ? (1.0f + s.beat) * s.ratio : (1.0f + s.beat) * s.ratio * f4[0];
            EXPECT_EQ (p4[0], mode.trackingMode == 1 ? 77.0f : s.runRate / clockHz);
        }
    }

    std::vector<float> held4 (61), gate4 (61), held2 (61), gate2 (61);
    controlRows::mixGains (mixes.data(), 61, held4.data(), gate4.data());
    controlRows::twoLanes::mixGains (mixes.data(), 61, held2.data(), gate2.data());
    EXPECT_EQ (held4, held2);
    EXPECT_EQ (gate4, gate2);

    for (size_t i = 0; i < mixes.size(); ++i)
    {
        const auto mix = static_cast<double> (mixes[i]);
        const auto [held, gate] = polynomialSines ((1.0 - mix) * juce::MathConstants<double>::halfPi, mix * juce::MathConstants<double>::halfPi);
        EXPECT_EQ (held4[i], static_cast<float> (held));
        EXPECT_EQ (gate4[i], static_cast<float> (gate));
    }
}
