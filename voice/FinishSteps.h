/*
 * Finishes each voice lane's chain and adds it into the output channels: a gained crossfade of the
 * amp and filtered rows, a DC blocker, then a saturator that switches at a downward zero crossing.
 * finishLanes loads settings and carried state from FinishRows once, steps every sample up to
 * longest, and stores the state back after the loop. A lane stops changing state and stops being
 * added once the sample reaches its played count.
 */
#pragma once

// The end of the voices' chain, included by one source file per instruction set, with internal
// linkage. Each operation is SynthVoiceMPE::finishFilteredRun's, in the same precision and order.

#include "FinishRows.h"
#include "VectorMemory.h"

namespace
{
template <int W> struct FinishVectors;

template <> struct FinishVectors<4>
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int Masks __attribute__ ((vector_size (16)));
};

template <> struct FinishVectors<8>
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int Masks __attribute__ ((vector_size (32)));
};

/** W lanes of a part's row (W = 4), or of both parts' rows side by side (W = 8), at sample i. */
template <int W>
inline typename FinishVectors<W>::Floats partRows (const float* const* rows, int firstLane, int i) noexcept
{
    using F = typename FinishVectors<W>::Floats;

    if constexpr (W == 4)
    {
        // A part's row interleaves its four lanes sample by sample, so firstLane 0 reads part 0
        // and firstLane 4 reads part 1.
        return loadVector<F> (rows[firstLane / 4] + i * 4);
    }
    else
    {
        typedef float Four __attribute__ ((vector_size (16)));
        const auto a = loadVector<Four> (rows[0] + i * 4);
        const auto b = loadVector<Four> (rows[1] + i * 4);
        // Part 0's lanes come first, then part 1's, so vector lane k is voice lane k.
        return __builtin_shufflevector (a, b, 0, 1, 2, 3, 4, 5, 6, 7);
    }
}

template <int W>
inline void finishLanes (FinishRows& r, int firstLane, int longest) noexcept
{
    using F = typename FinishVectors<W>::Floats;
    using M = typename FinishVectors<W>::Masks;

    const auto mix = loadVector<F> (r.mix + firstLane), gain = loadVector<F> (r.gain + firstLane);
    const auto dcCoefficient = loadVector<F> (r.dcCoefficient + firstLane);
    const auto played = loadVector<M> (r.played + firstLane), saturation = loadVector<M> (r.saturation + firstLane);
    auto x1 = loadVector<F> (r.x1 + firstLane), y1 = loadVector<F> (r.y1 + firstLane);
    auto history0 = loadVector<F> (r.history0 + firstLane), history1 = loadVector<F> (r.history1 + firstLane);
    auto saturationOn = loadVector<M> (r.saturationOn + firstLane);
    auto wasPositive = loadVector<M> (r.wasPositive + firstLane);

    const F zero {}, threshold = zero + static_cast<float> (1.1754943508222875e-29);
    // Lanes from r.count on are never added: a count of 6 with firstLane 4 adds only lanes 4 and
    // 5.
    const auto lastLane = r.count < firstLane + W ? r.count : firstLane + W;

    for (int i = 0; i < longest; ++i)
    {
        // A played count of 3 keeps a lane active for samples 0, 1 and 2.
        const auto active = (M {} + i) < played;
        const auto amp = partRows<W> (r.amps, firstLane, i);
        const auto filtered = partRows<W> (r.filtered, firstLane, i);

        const auto in = (amp * (1.0f - mix) + 0.5f * filtered * mix) * gain;
        // The DC blocker works from the previous input and output, and tiny results are flushed to
        // zero.
        auto y = in - x1 + dcCoefficient * y1;
        y = (y < threshold && y > -threshold) ? zero : y;
        x1 = active ? in : x1;
        y1 = active ? y : y1;

        // The switch takes the lane's saturation setting only when y drops to zero or below after
        // a positive sample.
        saturationOn = active && (y <= 0.0f && wasPositive) ? saturation : saturationOn;
        wasPositive = active ? (y > 0.0f) : wasPositive;

        const auto x = 2.9f * y;
        const auto polynomial = x - 0.145f * x * x * x * x * x * x * x;
        // At x = 1 the polynomial gives 1 − 0.145 = 0.855, so the clamp beyond ±1 meets it without
        // a step.
        const auto shaped = x < -1.0f ? zero - 0.855f : (x > 1.0f ? zero + 0.855f : polynomial);
        const auto saturated = shaped - 0.5f * history1;
        const auto shapes = active && saturationOn;
        history1 = shapes ? history0 : history1;
        history0 = shapes ? shaped : history0;
        const auto out = saturationOn ? saturated : y;

        // into each channel in lane order, as the voices one after another would add
        for (int channel = 0; channel < r.numChannels; ++channel)
        {
            auto sum = r.channels[channel][r.startSample + i];

            // Adding lane by lane in order keeps the rounding of voices added one after another.
            for (int lane = firstLane; lane < lastLane; ++lane)
                if (i < r.played[lane])
                    sum += out[lane - firstLane];

            r.channels[channel][r.startSample + i] = sum;
        }
    }

    storeVector (r.x1 + firstLane, x1);
    storeVector (r.y1 + firstLane, y1);
    storeVector (r.history0 + firstLane, history0);
    storeVector (r.history1 + firstLane, history1);
    storeVector (r.saturationOn + firstLane, saturationOn);
    storeVector (r.wasPositive + firstLane, wasPositive);
}
} // namespace
