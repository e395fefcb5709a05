#include "voice/BandPassPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

TEST (BandPassPair, TangentHoldsSinglePrecisionOverTheWholeRange)
{
    // From the lowest cutoff to the highest, at the rates a host uses; near the top the tangent
    // is steep, and there it must not lose its precision either.
    for (const auto rate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        BandPassPair filters;
        filters.setSampleRate (rate);

        for (const auto hz : { 20.0f, 440.0f, 0.25f * rate - 1.0f, 0.25f * rate, 0.25f * rate + 1.0f, 0.4f * rate,
                               0.5f * rate - 100.0f, 0.5f * rate - 10.0f })
        {
            const auto exact = std::tan (3.141592653589793 * static_cast<double> (hz) / static_cast<double> (rate));
            EXPECT_NEAR (filters.tanOfPiTimes (hz) / exact, 1.0, 4.0e-7) << rate << " " << hz;
        }
    }
}

TEST (BandPassPair, SumMatchesTheTheoryOfTwoBandPasses)
{
    // Each is the analogue s / (s² + s / Q + 1) through the bilinear transform: gain Q at its
    // cutoff, and at a tone f the analogue gain at tan (π f / rate) / tan (π cutoff / rate).
    constexpr float rate = 48000.0f;
    constexpr float resonance = 2.8284271f;

    const auto theory = [] (double toneHz, double low, double high)
    {
        const auto warped = [] (double hz) { return std::tan (3.141592653589793 * hz / rate); };
        const auto bandPass = [&] (double cutoff)
        {
            const std::complex<double> s (0.0, warped (toneHz) / warped (cutoff));
            return s / (s * s + s / static_cast<double> (resonance) + 1.0);
        };
        return std::abs (bandPass (low) + bandPass (high));
    };

    const auto measured = [] (float toneHz, float low, float high)
    {
        BandPassPair filters;
        filters.setSampleRate (rate);
        filters.setResonance (resonance);
        filters.setCutoffs (low, high);
        double energy = 0.0;

        // amplitude from the RMS after the settling: a sampled peak misses the top of a high tone
        for (int i = 0; i < 48000; ++i)
        {
            const auto y = static_cast<double> (filters.process (static_cast<float> (std::sin (6.283185307179586 * toneHz * i / rate))));

            if (i >= 24000)
                energy += y * y;
        }

        return std::sqrt (2.0 * energy / 24000.0);
    };

    struct Case
    {
        float tone, low, high;
    };

    for (const auto& c : { Case { 1000.0f, 1000.0f, 20.0f }, Case { 15000.0f, 20.0f, 15000.0f }, Case { 1000.0f, 4000.0f, 8000.0f },
                           Case { 3000.0f, 2000.0f, 4000.0f }, Case { 200.0f, 1500.0f, 23990.0f } })
        EXPECT_NEAR (measured (c.tone, c.low, c.high) / theory (c.tone, c.low, c.high), 1.0, 0.005) << c.tone << " " << c.low << " " << c.high;
}

TEST (BandPassPair, RunGivesWhatSampleBySampleGives)
{
    // Cutoffs swept across a quarter of the rate (where the tangent changes its form) and up to
    // the top, in runs that do and do not fill whole groups of four: the run must not round
    // differently from the filters stepped one sample at a time, nor lose their state between runs.
    constexpr float rate = 48000.0f;

    for (const auto runLength : { 1, 3, 4, 7, 64 })
    {
        BandPassPair single, run;

        for (auto* filters : { &single, &run })
        {
            filters->setSampleRate (rate);
            filters->setResonance (1.7f);
        }

        const auto low = [] (int i) { return 20.0f + 11900.0f * (0.5f + 0.5f * std::sin (0.0021f * static_cast<float> (i))); };
        const auto high = [&low] (int i) { return std::min (2.0f * low (i), 0.5f * rate - 10.0f); };
        const auto input = [] (int i) { return std::sin (0.37f * static_cast<float> (i)) + 0.3f * std::sin (2.1f * static_cast<float> (i)); };

        for (int start = 0; start < 3000; start += runLength)
        {
            float lows[BandPassPair::maxRun], highs[BandPassPair::maxRun], samples[BandPassPair::maxRun];

            for (int i = 0; i < runLength; ++i)
            {
                lows[i] = low (start + i);
                highs[i] = high (start + i);
                samples[i] = input (start + i);
            }

            run.processRun (lows, highs, samples, runLength);

            for (int i = 0; i < runLength; ++i)
            {
                single.setCutoffs (lows[i], highs[i]);
                ASSERT_EQ (samples[i], single.process (input (start + i))) << "run of " << runLength << " at " << start + i;
            }
        }

        // and a cutoff set after a run is taken, as after single steps
        run.setCutoffs (300.0f, 900.0f);
        single.setCutoffs (300.0f, 900.0f);
        EXPECT_EQ (run.process (0.5f), single.process (0.5f));
    }
}
