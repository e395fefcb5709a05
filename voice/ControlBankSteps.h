#pragma once

// The control bank's stepping code, included by one source file per instruction set, with
// internal linkage. Each operation is the one the voice's per-sample control performs
// (SynthVoiceMPE::controlSample, WaveModOscillator's rates, width smoother, gate and mix), in
// the same precision and order.

#include "ControlBankRows.h"
#include "Exp2RowsSteps.h"
#include "PolynomialSineOf.h"
#include "VectorMemory.h"

namespace
{
// Vector types by lane count (an alias template would lose the attribute): a lane a voice.
template <int W> struct LaneVectors;

template <> struct LaneVectors<4>
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef double Doubles __attribute__ ((vector_size (32)));
    typedef int Masks __attribute__ ((vector_size (16)));
    typedef long long Longs __attribute__ ((vector_size (32)));
};

template <> struct LaneVectors<8>
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef double Doubles __attribute__ ((vector_size (64)));
    typedef int Masks __attribute__ ((vector_size (32)));
    typedef long long Longs __attribute__ ((vector_size (64)));
};

/** WaveModOscillator's clampUnit: not a number counts as 0. */
template <typename Floats>
inline Floats clampUnitLanes (Floats v) noexcept
{
    return v >= 0.0f ? (v <= 1.0f ? v : Floats {} + 1.0f) : Floats {};
}

/** std::clamp (v, 0, 1), which keeps not a number. */
template <typename Floats>
inline Floats clampToUnitLanes (Floats v) noexcept
{
    return v < 0.0f ? Floats {} : (1.0f < v ? Floats {} + 1.0f : v);
}

/** Lane values firstLane .. firstLane + W − 1 of rows a lane each, at sample i. */
template <int W>
inline typename LaneVectors<W>::Floats laneColumn (const float (*rows)[ControlBankRows::maxSamples], int firstLane,
                                                   int i) noexcept
{
    typename LaneVectors<W>::Floats v;

    for (int lane = 0; lane < W; ++lane)
        v[lane] = rows[firstLane + lane][i];

    return v;
}

/** Lanes firstLane .. firstLane + W − 1 of the bank, W at a time. */
template <int W>
inline void runControlLanes (ControlBankRows& r, int numSamples, int firstLane) noexcept
{
    using F = typename LaneVectors<W>::Floats;
    using D = typename LaneVectors<W>::Doubles;
    using LaneMasks = typename LaneVectors<W>::Masks;
    using LaneLongs = typename LaneVectors<W>::Longs;
    constexpr auto lanes = ControlBankRows::lanes;
    constexpr auto halfPi = static_cast<double> (3.141592653589793238L / 2.0L);   // as the framework's

    const auto lane = [&] (auto* values) { return values + firstLane; };   // from this step's first lane on
    const auto noteHz = loadVector<F> (lane (r.noteHz)), bend = loadVector<F> (lane (r.bend));
    const auto ratio = loadVector<F> (lane (r.ratio)), beat = loadVector<F> (lane (r.beat));
    const auto runRate = loadVector<F> (lane (r.runRate)), heldPeriod = loadVector<F> (lane (r.heldPeriod));
    const auto velocity = loadVector<F> (lane (r.velocity)), widthKnob = loadVector<F> (lane (r.widthKnob));
    const auto envelopeToWidth = loadVector<F> (lane (r.envelopeToWidth)), widthLfoDepth = loadVector<F> (lane (r.widthLfoDepth));
    const auto widthHold = loadVector<F> (lane (r.widthHold)), pitchDepth = loadVector<F> (lane (r.pitchDepth));
    const auto sweepEnd = loadVector<F> (lane (r.sweepEnd)), mixDepth = loadVector<F> (lane (r.mixDepth));
    const auto baseMix = loadVector<F> (lane (r.baseMix));
    const auto highest = loadVector<D> (lane (r.highest)), carrierRadians = loadVector<D> (lane (r.carrierRadians));
    const auto modulatorRadians = loadVector<D> (lane (r.modulatorRadians)), smoothCoef = loadVector<D> (lane (r.smoothCoef));
    const auto played = loadVector<LaneMasks> (lane (r.played));

    auto endRatio = loadVector<F> (lane (r.endRatio)), endSemitones = loadVector<F> (lane (r.endSemitones));
    auto lastSweep = loadVector<F> (lane (r.lastSweep)), settled = loadVector<F> (lane (r.settled));
    auto width = loadVector<F> (lane (r.width)), mix = loadVector<F> (lane (r.mix));
    auto heldGain = loadVector<F> (lane (r.heldGain)), gateGain = loadVector<F> (lane (r.gateGain));
    auto gateLevel = loadVector<F> (lane (r.gateLevel)), gateModDepth = loadVector<F> (lane (r.gateModDepth));
    auto smoothed = loadVector<D> (lane (r.smoothed));

    const auto mode = r.trackingMode;
    const F zero {}, one = zero + 1.0f, noClock = zero + __FLT_MAX__;
    const D flushThreshold = D {} + 1.1754943508222875e-29;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto active = (LaneMasks {} + i) < played;
        const auto lfo = laneColumn<W> (r.lfo, firstLane, i);
        const auto at = i * lanes + firstLane;

        // generator rates with the sweep's end the sample before set (setGeneratorRates), the
        // generators' increments from their half steps (QuadratureSine::incrementFor within ±1.5,
        // which the rates' limit keeps to)
        const auto f = noteHz * endRatio * bend;
        const auto modulatorHz = mode != 0 || r.noiseOn ? (ratio + beat) * f : (1.0f + beat) * ratio;
        const auto clockHz = mode != 0 ? (1.0f + beat) * ratio * f : (1.0f + beat) * ratio;
        const auto modulator = __builtin_convertvector (modulatorHz, D);
        const auto modulatorRate = modulator < -highest ? -highest : (highest < modulator ? highest : modulator);
        const auto carrier = __builtin_convertvector (f, D);
        const auto carrierRate = highest < carrier ? highest : carrier;

        storeVector (r.carrierIncrement + at, 2.0 * polynomialSineOf (0.5 * carrierRate * carrierRadians));
        storeVector (r.modulatorIncrement + at, 2.0 * polynomialSineOf (0.5 * modulatorRate * modulatorRadians));
        if (mode != 1)
            storeVector (r.periodSamples + at, clockHz > 0.0f ? runRate / clockHz : noClock);
        else
            storeVector (r.periodSamples + at, heldPeriod);   // the clock is not read while the note is followed
        storeVector (r.jitterRow + at, laneColumn<W> (r.noise, firstLane, i));
        lastSweep = active ? endRatio : lastSweep;

        for (int k = 0; k < W; ++k)
            r.frequency[firstLane + k][i] = f[k];

        // the sweep's end the LFO moves, for the next sample's rates
        if (r.sweepEndMoves)
        {
            const auto end = clampToUnitLanes ((1.0f + pitchDepth * lfo) * sweepEnd);
            const auto semitones = (2.0f * end - 1.0f) * 36.0f;
            endSemitones = active ? semitones : endSemitones;
            endRatio = active ? exp2Lanes<W> (semitones / 12.0f) : endRatio;
        }

        // width: the target, the 20 Hz smoother, the threshold or duty and the gate levels
        auto target = widthHold;

        if (r.widthMoves)
        {
            const auto envelope = laneColumn<W> (r.envelope, firstLane, i);
            const auto widthLfo = r.widthLfoOn ? 1.0f + widthLfoDepth * lfo : one;
            const auto w = widthKnob * (1.0f + envelopeToWidth * envelope) * widthLfo * velocity;
            target = clampToUnitLanes (w * w);
        }

        target = clampUnitLanes (target);
        const auto moves = active && target != settled;
        auto next = (1.0 - smoothCoef) * __builtin_convertvector (target, D) + smoothCoef * smoothed;
        next = next < flushThreshold && next > -flushThreshold ? D {} : next;
        settled = moves ? (__builtin_convertvector (next == smoothed, LaneMasks) ? target : zero - 1.0f) : settled;
        smoothed = __builtin_convertvector (moves, LaneLongs) ? next : smoothed;
        const auto newWidth = clampUnitLanes (__builtin_convertvector (smoothed, F));
        width = active ? newWidth : width;

        if (mode == 1)
            storeVector (r.widthTerm + at, newWidth * 0.95f * 2.0f - 1.0f);   // sine threshold
        else
            storeVector (r.widthTerm + at, (1.0f - newWidth) * (1.0f - (mode == 0 ? 0.05f : 0.09f)) + (mode == 0 ? 0.05f : 0.09f));

        if (mode != 1)
        {
            F roots;

            for (int k = 0; k < W; ++k)
                roots[k] = __builtin_sqrtf (newWidth[k]);

            const auto kw = __builtin_convertvector (0.6f + 0.4f * roots, D);
            gateLevel = __builtin_convertvector (polynomialSineOf (kw * halfPi), F);
            gateModDepth = __builtin_convertvector (polynomialSineOf ((1.0 - kw) * halfPi), F);
        }

        storeVector (r.gateLevelRow + at, gateLevel);
        storeVector (r.gateModDepthRow + at, gateModDepth);

        // mix: the equal-power gains
        if (r.mixMoves)
        {
            const auto newMix = clampUnitLanes (clampToUnitLanes ((1.0f - mixDepth * lfo) * baseMix));
            const auto m = __builtin_convertvector (newMix, D);
            heldGain = __builtin_convertvector (polynomialSineOf ((1.0 - m) * halfPi), F);
            gateGain = __builtin_convertvector (polynomialSineOf (m * halfPi), F);
            mix = active ? newMix : mix;
        }

        storeVector (r.heldGainRow + at, heldGain);
        storeVector (r.gateGainRow + at, gateGain);
    }

    storeVector (lane (r.endRatio), endRatio);
    storeVector (lane (r.endSemitones), endSemitones);
    storeVector (lane (r.lastSweep), lastSweep);
    storeVector (lane (r.settled), settled);
    storeVector (lane (r.width), width);
    storeVector (lane (r.mix), mix);
    storeVector (lane (r.smoothed), smoothed);
}
} // namespace
