#pragma once

#include "common/DspHelpers.h"

#include <vector>

/** A delay line whose delay may change every sample, read with cubic interpolation.

    The ring holds about two seconds: its size is 2·sampleRate rounded up to a power of two,
    so indexes wrap with a mask. The output is the mean of the last two reads, which takes
    the edge off the interpolation's top octave. Allocates only in the constructor. */
class ModDelayLine
{
public:
    /** Rates of 0 or below count as 44100 Hz. Starts with a delay of 1400 samples and silence. */
    explicit ModDelayLine (double sampleRate = 44100.0);

    /** Ring size for a rate: int (2·rate), or the next power of two above it. */
    static int sizeFor (double sampleRate) noexcept;

    /** Delay in samples, held to 4 .. size − 1 so the four read points never pass the write point. */
    void setDelay (double samples) noexcept
    {
        delay = samples < 4.0 ? 4.0 : (samples > static_cast<double> (mask) ? static_cast<double> (mask) : samples);
    }

    double getDelay() const noexcept   { return delay; }
    int getSize() const noexcept       { return size; }

    /** Zeroes the ring and the last outputs; the delay and write point stay. */
    void clear() noexcept;

    /** Reads at the current delay, then writes input; returns the mean of this read and the last. */
    float process (float input) noexcept
    {
        const auto previous = y;

        auto readPoint = static_cast<double> (writeIndex) - delay;

        if (readPoint < 0.0)
            readPoint += static_cast<double> (size);

        const auto k0 = static_cast<int> (readPoint);
        const auto g = static_cast<float> (readPoint - static_cast<double> (k0));

        const auto* data = buffer.data();
        const auto zm1 = data[(k0 - 1) & mask];
        const auto z0 = data[k0 & mask];
        const auto z1 = data[(k0 + 1) & mask];
        const auto z2 = data[(k0 + 2) & mask];

        const auto e3 = 0.5f * (3.0f * (z0 - z1) - zm1 + z2);
        const auto e2 = 2.0f * z1 + zm1 - 0.5f * (5.0f * z0 + z2);
        const auto e1 = 0.5f * (z1 - zm1);
        y = flushDenormal (((e3 * g + e2) * g + e1) * g + z0);

        buffer[static_cast<size_t> (writeIndex)] = input;
        writeIndex = (writeIndex + 1) & mask;

        return 0.5f * (y + previous);
    }

private:
    std::vector<float> buffer;
    double delay = 1400.0;   // samples
    int writeIndex = 0;
    int size = 0;
    int mask = 0;
    float y = 0.0f;
};
