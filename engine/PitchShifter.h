#pragma once

#include "common/DspHelpers.h"

#include <array>

/** Octave-up shifter: two taps read a ring at twice the write speed, each tap's delay
    running down a ramp, crossfaded by a slow quadrature oscillator (about 9.7 Hz). A tap's
    ramp restarts where the oscillator gives that tap no weight, so the jumps are not heard.

    The rings are fixed arrays (2 × 1 MB): keep the owner on the heap. */
class PitchShifter
{
public:
    static constexpr int ringSize = 262144;

    PitchShifter() noexcept;

    /** Sets the window for the rate and zeroes everything. No allocation. */
    void prepare (double sampleRate) noexcept;

    /** Zeroes the rings, ramps and crossfade; the write points stay where they are. */
    void clear() noexcept;

    /** Feeds one sample and returns the shifted one. */
    float process (float input) noexcept
    {
        // The crossfade oscillator: s runs −1 .. 1, u is its quadrature partner.
        s = flushDenormal (s + k * u);
        u = flushDenormal (u - k * s);

        // Each ramp restarts as u crosses zero, which is where s is at ±1 and the
        // restarting tap's weight, (1 ± s) / 2, is zero.
        const auto control = static_cast<double> (u);

        ramp1 += rampStep;
        if (control > previousControl1 && u > 0.0f && previousControl1 <= 0.0)
            ramp1 = rampRestart;
        previousControl1 = control;

        ramp2 += rampStep;
        if (-control > previousControl2 && u < 0.0f && previousControl2 <= 0.0)
            ramp2 = rampRestart;
        previousControl2 = -control;

        // Both taps are read before the input is written.
        const auto tap1 = readTap (ring1, writeIndex1, ramp1);
        const auto tap2 = readTap (ring2, writeIndex2, ramp2);

        ring1[static_cast<size_t> (writeIndex1)] = input;
        ring2[static_cast<size_t> (writeIndex2)] = input;
        writeIndex1 = (writeIndex1 + 1) & ringMask;
        writeIndex2 = (writeIndex2 + 1) & ringMask;

        return 0.5f * ((1.0f + s) * tap1 + (1.0f - s) * tap2);
    }

private:
    using Ring = std::array<float, ringSize>;

    static constexpr int ringMask = ringSize - 1;
    static constexpr double rampRestart = 0.1434749960899353;   // of the window: ~6300 samples at 44.1 kHz

    /** Four-point cubic read at ramp·window samples behind the write point. */
    float readTap (const Ring& ring, int writeIndex, double ramp) const noexcept
    {
        const auto d = ramp * static_cast<double> (window);
        const auto n = static_cast<int> (d);
        const auto f = static_cast<float> (d - static_cast<double> (n));

        auto q = writeIndex - n;

        if (q < 0)
            q += ringSize;

        const auto* data = ring.data();
        const auto xm1 = data[(q - 1) & ringMask];
        const auto x0 = data[q & ringMask];
        const auto x1 = data[(q + 1) & ringMask];
        const auto x2 = data[(q + 2) & ringMask];

        const auto e1 = 0.5f * (x1 - xm1);
        const auto w = x0 - x1;
        const auto v = e1 + w;
        const auto a3 = v + w + 0.5f * (x2 - x0);
        const auto b3 = v + a3;
        return ((a3 * f - b3) * f + e1) * f + x0;
    }

    Ring ring1 {}, ring2 {};
    int writeIndex1 = 1024, writeIndex2 = 1024;
    double ramp1 = 0.0, ramp2 = 0.0;
    double previousControl1 = 0.0, previousControl2 = 0.0;
    float s = 1.0f, u = 0.0f, k = 0.0f;
    float window = 44100.0f;   // samples
    double rampStep = 0.0;     // per sample, in windows
};
