#pragma once

// The control bank's stepping code, included by one source file per instruction set, with
// internal linkage. Each operation is the one the voice's per-sample control performs
// (SynthVoiceMPE::controlSample, WaveModOscillator's rates, width smoother, gate and mix), in
// the same precision and order.

#include "ControlBankRows.h"
#include "Exp2RowsSteps.h"
#include "PolynomialSineOf.h"

#include <cmath>
#include <limits>

namespace
{
typedef float LaneFloats __attribute__ ((vector_size (16)));
typedef double LaneDoubles __attribute__ ((vector_size (32)));
typedef int LaneMasks __attribute__ ((vector_size (16)));
typedef long long LaneLongs __attribute__ ((vector_size (32)));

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
inline LaneFloats clampUnitLanes (LaneFloats v) noexcept
{
    return v >= 0.0f ? (v <= 1.0f ? v : LaneFloats {} + 1.0f) : LaneFloats {};
}

/** std::clamp (v, 0, 1), which keeps not a number. */
inline LaneFloats clampToUnitLanes (LaneFloats v) noexcept
{
    return v < 0.0f ? LaneFloats {} : (1.0f < v ? LaneFloats {} + 1.0f : v);
}

inline void runControlLanes (ControlBankRows& r, int numSamples) noexcept
{
    using F = LaneFloats;
    using D = LaneDoubles;
    constexpr auto lanes = ControlBankRows::lanes;
    constexpr auto halfPi = static_cast<double> (3.141592653589793238L / 2.0L);   // as the framework's

    const auto noteHz = loadLanes<F> (r.noteHz), bend = loadLanes<F> (r.bend), ratio = loadLanes<F> (r.ratio);
    const auto beat = loadLanes<F> (r.beat), runRate = loadLanes<F> (r.runRate), heldPeriod = loadLanes<F> (r.heldPeriod);
    const auto velocity = loadLanes<F> (r.velocity), widthKnob = loadLanes<F> (r.widthKnob);
    const auto envelopeToWidth = loadLanes<F> (r.envelopeToWidth), widthLfoDepth = loadLanes<F> (r.widthLfoDepth);
    const auto widthHold = loadLanes<F> (r.widthHold), pitchDepth = loadLanes<F> (r.pitchDepth);
    const auto sweepEnd = loadLanes<F> (r.sweepEnd), mixDepth = loadLanes<F> (r.mixDepth), baseMix = loadLanes<F> (r.baseMix);
    const auto highest = loadLanes<D> (r.highest), carrierRadians = loadLanes<D> (r.carrierRadians);
    const auto modulatorRadians = loadLanes<D> (r.modulatorRadians), smoothCoef = loadLanes<D> (r.smoothCoef);
    const auto played = loadLanes<LaneMasks> (r.played);

    auto endRatio = loadLanes<F> (r.endRatio), endSemitones = loadLanes<F> (r.endSemitones), lastSweep = loadLanes<F> (r.lastSweep);
    auto settled = loadLanes<F> (r.settled), width = loadLanes<F> (r.width), mix = loadLanes<F> (r.mix);
    auto heldGain = loadLanes<F> (r.heldGain), gateGain = loadLanes<F> (r.gateGain);
    auto gateLevel = loadLanes<F> (r.gateLevel), gateModDepth = loadLanes<F> (r.gateModDepth);
    auto smoothed = loadLanes<D> (r.smoothed);

    const auto mode = r.trackingMode;
    const F zero {}, one = zero + 1.0f, noClock = zero + std::numeric_limits<float>::max();
    const D flushThreshold = D {} + 1.1754943508222875e-29;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto active = (LaneMasks {} + i) < played;
        const F lfo { r.lfo[0][i], r.lfo[1][i], r.lfo[2][i], r.lfo[3][i] };
        const auto at = i * lanes;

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
        storeLanes (r.jitterRow + at, F { r.noise[0][i], r.noise[1][i], r.noise[2][i], r.noise[3][i] });
        lastSweep = active ? endRatio : lastSweep;

        for (int lane = 0; lane < lanes; ++lane)
            r.frequency[lane][i] = f[lane];

        // the sweep's end the LFO moves, for the next sample's rates
        if (r.sweepEndMoves)
        {
            const auto end = clampToUnitLanes ((1.0f + pitchDepth * lfo) * sweepEnd);
            const auto semitones = (2.0f * end - 1.0f) * 36.0f;
            endSemitones = active ? semitones : endSemitones;
            endRatio = active ? exp2Lanes<4> (semitones / 12.0f) : endRatio;
        }

        // width: the target, the 20 Hz smoother, the threshold or duty and the gate levels
        auto target = widthHold;

        if (r.widthMoves)
        {
            const F envelope { r.envelope[0][i], r.envelope[1][i], r.envelope[2][i], r.envelope[3][i] };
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

            for (int lane = 0; lane < lanes; ++lane)
                roots[lane] = std::sqrt (newWidth[lane]);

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

    storeLanes (r.endRatio, endRatio);
    storeLanes (r.endSemitones, endSemitones);
    storeLanes (r.lastSweep, lastSweep);
    storeLanes (r.settled, settled);
    storeLanes (r.width, width);
    storeLanes (r.mix, mix);
    storeLanes (r.smoothed, smoothed);
}
} // namespace
