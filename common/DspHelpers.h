#pragma once

#include <cmath>

/** 2^(1/12): pitch wheel, oscillator sweep and ratios, filter shift. */
inline constexpr double semitoneRatio = 1.0594630943592953;

/** Magnitudes below this are flushed to zero in feedback paths. */
inline constexpr double denormalThreshold = 1.1754943508222875e-29;

template <typename T>
inline T flushDenormal (T value) noexcept
{
    return (value < static_cast<T> (denormalThreshold) && value > static_cast<T> (-denormalThreshold)) ? T (0) : value;
}

/** True when every one of the n samples is a finite number: x − x is 0 for those and not a
    number otherwise, summed in eight independent lanes so that the check vectorises. */
inline bool allFinite (const float* samples, int n) noexcept
{
    float lanes[8] {};
    int i = 0;

    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] += samples[i + k] - samples[i + k];

    for (; i < n; ++i)
        lanes[0] += samples[i] - samples[i];

    auto sum = 0.0f;

    for (const auto lane : lanes)
        sum += lane;

    return sum == 0.0f;
}

/** Sets every sample that is not a finite number to 0; true when there was one. A stage whose
    output needed it has a broken state and should be reset. */
template <typename Buffer>
inline bool silenceNonFinite (Buffer& buffer) noexcept
{
    auto found = false;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        if (allFinite (samples, buffer.getNumSamples()))
            continue;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0;
                found = true;
            }
        }
    }

    return found;
}
