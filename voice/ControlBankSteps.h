#pragma once

// The control bank's stepping code, included by one source file per instruction set, with
// internal linkage. Each operation is the one the voice's per-sample control performs
// (SynthVoiceMPE::controlSample, WaveModOscillator's rates, width smoother, gate and mix), in
// the same precision and order.

#include "ControlBankRows.h"
#include "Exp2RowsSteps.h"
#include "PolynomialSineOf.h"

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

template <typename Vector, typename Element>
inline Vector loadLanes (const Element* source) noexcept
{
    Vector v;
    __builtin_memcpy (&v, source, sizeof (v));
    return v;
}

template <typename Vector, typename Element>
inline void storeLanes (Element* target, Vector v) noexcept
{
    __builtin_memcpy (target, &v, sizeof (v));
}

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
    const auto noteHz = loadLanes<F> (lane (r.noteHz)), bend = loadLanes<F> (lane (r.bend));
    const auto ratio = loadLanes<F> (lane (r.ratio)), beat = loadLanes<F> (lane (r.beat));
    const auto runRate = loadLanes<F> (lane (r.runRate)), heldPeriod = loadLanes<F> (lane (r.heldPeriod));
    const auto velocity = loadLanes<F> (lane (r.velocity)), widthKnob = loadLanes<F> (lane (r.widthKnob));
    const auto envelopeToWidth = loadLanes<F> (lane (r.envelopeToWidth)), widthLfoDepth = loadLanes<F> (lane (r.widthLfoDepth));
    const auto widthHold = loadLanes<F> (lane (r.widthHold)), pitchDepth = loadLanes<F> (lane (r.pitchDepth));
    const auto sweepEnd = loadLanes<F> (lane (r.sweepEnd)), mixDepth = loadLanes<F> (lane (r.mixDepth));
    const auto baseMix = loadLanes<F> (lane (r.baseMix));
    const auto highest = loadLanes<D> (lane (r.highest)), carrierRadians = loadLanes<D> (lane (r.carrierRadians));
    const auto modulatorRadians = loadLanes<D> (lane (r.modulatorRadians)), smoothCoef = loadLanes<D> (lane (r.smoothCoef));
    const auto played = loadLanes<LaneMasks> (lane (r.played));

    auto endRatio = loadLanes<F> (lane (r.endRatio)), endSemitones = loadLanes<F> (lane (r.endSemitones));
    auto lastSweep = loadLanes<F> (lane (r.lastSweep)), settled = loadLanes<F> (lane (r.settled));
    auto width = loadLanes<F> (lane (r.width)), mix = loadLanes<F> (lane (r.mix));
    auto heldGain = loadLanes<F> (lane (r.heldGain)), gateGain = loadLanes<F> (lane (r.gateGain));
    auto gateLevel = loadLanes<F> (lane (r.gateLevel)), gateModDepth = loadLanes<F> (lane (r.gateModDepth));
    auto smoothed = loadLanes<D> (lane (r.smoothed));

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

        storeLanes (r.carrierIncrement + at, 2.0 * polynomialSineOf (0.5 * carrierRate * carrierRadians));
        storeLanes (r.modulatorIncrement + at, 2.0 * polynomialSineOf (0.5 * modulatorRate * modulatorRadians));
        if (mode != 1)
            storeLanes (r.periodSamples + at, clockHz > 0.0f ? runRate / clockHz : noClock);
        else
            storeLanes (r.periodSamples + at, heldPeriod);   // the clock is not read while the note is followed
        storeLanes (r.jitterRow + at, laneColumn<W> (r.noise, firstLane, i));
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
            storeLanes (r.widthTerm + at, newWidth * 0.95f * 2.0f - 1.0f);   // sine threshold
        else
            storeLanes (r.widthTerm + at, (1.0f - newWidth) * (1.0f - (mode == 0 ? 0.05f : 0.09f)) + (mode == 0 ? 0.05f : 0.09f));

        if (mode != 1)
        {
            F roots;

            for (int k = 0; k < W; ++k)
                roots[k] = __builtin_sqrtf (newWidth[k]);

            const auto kw = __builtin_convertvector (0.6f + 0.4f * roots, D);
            gateLevel = __builtin_convertvector (polynomialSineOf (kw * halfPi), F);
            gateModDepth = __builtin_convertvector (polynomialSineOf ((1.0 - kw) * halfPi), F);
        }

        storeLanes (r.gateLevelRow + at, gateLevel);
        storeLanes (r.gateModDepthRow + at, gateModDepth);

        // mix: the equal-power gains
        if (r.mixMoves)
        {
            const auto newMix = clampUnitLanes (clampToUnitLanes ((1.0f - mixDepth * lfo) * baseMix));
            const auto m = __builtin_convertvector (newMix, D);
            heldGain = __builtin_convertvector (polynomialSineOf ((1.0 - m) * halfPi), F);
            gateGain = __builtin_convertvector (polynomialSineOf (m * halfPi), F);
            mix = active ? newMix : mix;
        }

        storeLanes (r.heldGainRow + at, heldGain);
        storeLanes (r.gateGainRow + at, gateGain);
    }

    storeLanes (lane (r.endRatio), endRatio);
    storeLanes (lane (r.endSemitones), endSemitones);
    storeLanes (lane (r.lastSweep), lastSweep);
    storeLanes (lane (r.settled), settled);
    storeLanes (lane (r.width), width);
    storeLanes (lane (r.mix), mix);
    storeLanes (lane (r.smoothed), smoothed);
}
} // namespace
