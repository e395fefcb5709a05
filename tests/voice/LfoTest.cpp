#include "voice/LFO.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
std::vector<float> render (LFO& lfo, int length)
{
    std::vector<float> out;
    out.reserve (static_cast<size_t> (length));

    for (int i = 0; i < length; ++i)
        out.push_back (lfo.tick());

    return out;
}

/** One cycle is 2^32 phase units, truncated to a whole step. */
juce::uint32 stepFor (double hz, double rate)
{
    return static_cast<juce::uint32> (std::floor (hz / rate * 4294967296.0));
}

/** 0 → 1 → 0 → −1 → 0 over a cycle, phase in cycles. */
double triangleAt (double phase)
{
    return phase < 0.25 ? 4.0 * phase : phase < 0.75 ? 2.0 - 4.0 * phase : 4.0 * phase - 4.0;
}

const auto notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (LFO, PhaseStepIsOneCyclePerSecondPerHz)
{
    struct Case { float rate; float hz; };

    for (const auto c : { Case { 48000.0f, 1.0f }, Case { 44100.0f, 10.0f }, Case { 96000.0f, 0.1f }, Case { 22050.0f, 3.7f } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.hz << " Hz");
        LFO lfo (c.rate);
        lfo.setRate (c.hz);
        EXPECT_EQ (lfo.getPhaseIncrement(), stepFor (c.hz, c.rate));
    }

    EXPECT_EQ (LFO (48000.0f).getPhaseIncrement(), 89478u) << "a new LFO runs at 1 Hz";

    LFO stopped (48000.0f);

    for (auto hz : { 0.0f, -2.0f, notANumber })
    {
        stopped.setRate (hz);
        EXPECT_EQ (stopped.getPhaseIncrement(), 0u) << hz;
    }
}

TEST (LFO, SampleRatesOfZeroOrBelowFallBackTo44100)
{
    for (auto rate : { 0.0f, -48000.0f, notANumber })
    {
        SCOPED_TRACE (rate);
        LFO constructed (rate);
        EXPECT_EQ (constructed.getPhaseIncrement(), stepFor (1.0, 44100.0));

        LFO changed (48000.0f);
        changed.setSampleRate (rate);
        changed.setRate (1.0f);
        EXPECT_EQ (changed.getPhaseIncrement(), stepFor (1.0, 44100.0));
    }
}

TEST (LFO, PhaseStepWaitsForTheNextRateAfterASampleRateChange)
{
    LFO lfo (48000.0f);
    lfo.setRate (2.0f);
    lfo.setSampleRate (96000.0f);
    EXPECT_EQ (lfo.getPhaseIncrement(), stepFor (2.0, 48000.0));
    lfo.setRate (2.0f);
    EXPECT_EQ (lfo.getPhaseIncrement(), stepFor (2.0, 96000.0));
}

TEST (LFO, SineRunsAtItsRateFromPhaseZero)
{
    for (auto hz : { 0.1f, 1.0f, 7.3f })
    {
        SCOPED_TRACE (hz);
        LFO lfo (48000.0f);
        lfo.setWave (1);
        lfo.setRate (hz);
        const auto out = render (lfo, static_cast<int> (48000.0f * 30.0f / hz));

        EXPECT_EQ (out[0], 0.0f);
        EXPECT_GT (out[1], 0.0f);
        // The phase step is truncated to a whole unit, which slows the slowest rates a little.
        const auto expectedHz = stepFor (hz, 48000.0) * 48000.0 / 4294967296.0;
        EXPECT_NEAR (measure::risingCrossingFrequency (out, 48000.0), expectedHz, expectedHz * 1.0e-5);
        EXPECT_NEAR (*std::max_element (out.begin(), out.end()), 1.0f, 1.0e-4f);
        EXPECT_NEAR (*std::min_element (out.begin(), out.end()), -1.0f, 1.0e-4f);
    }
}

TEST (LFO, TriangleAndSquareShapes)
{
    // 512 steps per cycle: every other tick lands between two table entries.
    const auto stepsPerCycle = 512;
    const auto rate = 25600.0f;
    const auto hz = rate / static_cast<float> (stepsPerCycle);

    LFO triangle (rate);
    triangle.setWave (2);
    triangle.setRate (hz);
    ASSERT_EQ (triangle.getPhaseIncrement(), 1u << 23);

    LFO square (rate);
    square.setWave (3);
    square.setRate (hz);

    for (int i = 0; i < 2 * stepsPerCycle; ++i)
    {
        const auto phase = static_cast<double> (i % stepsPerCycle) / stepsPerCycle;
        SCOPED_TRACE (phase);

        EXPECT_NEAR (triangle.tick(), triangleAt (phase), 1.0e-6);

        // +1 for the first half, −1 for the second; both edges are one table step wide, so the
        // sample half-way across each edge is 0.
        const auto s = square.tick();
        const auto entry = i % stepsPerCycle;

        const auto expected = (entry == 255 || entry == 511) ? 0.0f : (entry < 256 ? 1.0f : -1.0f);
        EXPECT_EQ (s, expected);
    }
}

TEST (LFO, ChangingTheWaveKeepsThePhase)
{
    LFO lfo (48000.0f);
    lfo.setRate (3.0f);
    render (lfo, 5000);

    const auto phase = lfo.getPhase();
    lfo.setWave (4);
    lfo.setWave (2);
    EXPECT_EQ (lfo.getPhase(), phase);
    EXPECT_NEAR (lfo.tick(), triangleAt (phase / 4294967296.0), 1.0e-5);

    // Out-of-range indices change nothing.
    const auto next = lfo.getPhase();
    lfo.setWave (0);
    lfo.setWave (9);
    EXPECT_EQ (lfo.getPhase(), next);
    EXPECT_NEAR (lfo.tick(), triangleAt (next / 4294967296.0), 1.0e-5);
}

TEST (LFO, RandomWaveStartsAtZeroRisingAtItsSlope)
{
    for (auto hz : { 0.1f, 1.0f, 5.0f })
    {
        SCOPED_TRACE (hz);
        const auto rate = 48000.0f;
        LFO lfo (rate);
        lfo.setSampleRate (rate);
        lfo.setRate (hz);
        lfo.setWave (4);

        // The first segment climbs from 0 at 3.8 .. 4.2 × hz per second and cannot turn before
        // the lowest peak, 0.1, so for t = 0.02 s / hz it is a clean ramp. Through a one-pole
        // with time constant tau (corner 0.2 × hz, but at least 0.1 Hz) a ramp of slope a
        // becomes a (t − tau (1 − e^(−t/tau))); the output is that times 3.4.
        const auto t = 0.02 / static_cast<double> (hz);
        const auto tau = 1.0 / (2.0 * M_PI * std::max (0.1, 0.2 * static_cast<double> (hz)));
        const auto smoothedRamp = [t, tau] (double slope) { return 3.4 * slope * (t - tau * (1.0 - std::exp (-t / tau))); };

        const auto out = render (lfo, static_cast<int> (t * rate));
        EXPECT_EQ (out[0], 0.0f);

        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_GT (out[i], out[i - 1]) << "sample " << i;

        EXPECT_GT (out.back(), 0.97 * smoothedRamp (3.8 * hz));
        EXPECT_LT (out.back(), 1.03 * smoothedRamp (4.2 * hz));
    }
}

namespace
{
struct RandomWaveStats
{
    float lowest, highest;
    double risesPerSecondPerHz, rms;
};

RandomWaveStats randomWaveStats (float hz, float cycles)
{
    const auto rate = 8000.0f;
    LFO lfo (rate);
    lfo.setSampleRate (rate);
    lfo.setRate (hz);
    lfo.setWave (4);

    const auto seconds = cycles / hz;
    const auto out = render (lfo, static_cast<int> (rate * seconds));
    const auto [lowest, highest] = std::minmax_element (out.begin(), out.end());

    return { *lowest, *highest, measure::risingCrossings (out) / static_cast<double> (seconds * hz), measure::rms (out) };
}
} // namespace

TEST (LFO, RandomWaveWandersBothWaysWithinBounds)
{
    // Segments between a peak in 0.1 .. 1 and a trough in −1 .. −0.1, smoothed, times 3.4.
    for (auto hz : { 0.1f, 1.0f, 10.0f })
    {
        SCOPED_TRACE (hz);
        const auto stats = randomWaveStats (hz, 300.0f);
        EXPECT_LT (stats.highest, 4.0f);
        EXPECT_GT (stats.lowest, -4.0f);
        EXPECT_GT (stats.highest, 0.5f);
        EXPECT_LT (stats.lowest, -0.5f);

        // Rising segments last about 0.28 s / rate: the smoothed wave cannot rise through 0
        // more often than the segments turn (about 1.8 times per second per Hz).
        EXPECT_GT (stats.risesPerSecondPerHz, 0.2);
        EXPECT_LT (stats.risesPerSecondPerHz, 1.8);
    }
}

TEST (LFO, RandomWaveKeepsItsShapeAcrossRates)
{
    // From 0.5 Hz up, slopes and the smoothing corner both scale with the rate, so the wave is
    // the same shape in a shorter time: as many zero crossings per cycle and the same level.
    const auto slow = randomWaveStats (1.0f, 1000.0f);
    const auto fast = randomWaveStats (10.0f, 1000.0f);
    EXPECT_NEAR (fast.risesPerSecondPerHz / slow.risesPerSecondPerHz, 1.0, 0.15);
    EXPECT_NEAR (fast.rms / slow.rms, 1.0, 0.15);
}

TEST (LFO, RandomWaveAtRateZeroStaysAtZero)
{
    LFO lfo (48000.0f);
    lfo.setSampleRate (48000.0f);
    lfo.setRate (0.0f);
    lfo.setWave (4);

    for (auto value : render (lfo, 48000))
        ASSERT_EQ (value, 0.0f);
}

TEST (LFO, SkippingSamplesLeavesThePhaseWhereTicksWould)
{
    // An LFO that is off is skipped a block at a time; switched on again it must read on from
    // the same place, wrapping past the end of the cycle as ticks do.
    for (const auto& [hz, samples] : { std::pair { 1.0f, 512 }, std::pair { 9.7f, 48000 * 3 }, std::pair { 0.1f, 1 } })
    {
        LFO ticked (48000.0f), skipped (48000.0f);

        for (auto* lfo : { &ticked, &skipped })
        {
            lfo->setRate (hz);
            lfo->setWave (3);
            render (*lfo, 100);
        }

        render (ticked, samples);
        skipped.skip (samples);

        EXPECT_EQ (skipped.getPhase(), ticked.getPhase()) << hz;
        EXPECT_EQ (render (skipped, 300), render (ticked, 300)) << hz;
    }
}
