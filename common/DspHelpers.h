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

/** Sets every sample that is not a finite number to 0; true when there was one. A stage whose
    output needed it has a broken state and should be reset. */
template <typename Buffer>
inline bool silenceNonFinite (Buffer& buffer) noexcept
{
    auto found = false;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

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
