#pragma once

// The oscillator bank's stepping code, included by one source file per instruction set. It
// uses the compiler's vector types and nothing from any library, all of it with internal
// linkage: no inline function built for AVX2 can stand in for a plain one elsewhere.
//
// Each operation is the one WaveModOscillator's tick performs, in the same precision and order.

#include "OscillatorBankRows.h"
#include "PolynomialSineOf.h"

namespace
{
// Vector types by lane count (an alias template would lose the attribute).
template <int L> struct Vectors;

template <> struct Vectors<2>
{
    typedef double Doubles __attribute__ ((vector_size (16)));
    typedef float Floats __attribute__ ((vector_size (8)));
    typedef int Masks32 __attribute__ ((vector_size (8)));
    typedef long long Longs __attribute__ ((vector_size (16)));
};

template <> struct Vectors<8>
{
    typedef double Doubles __attribute__ ((vector_size (64)));
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int Masks32 __attribute__ ((vector_size (32)));
    typedef long long Longs __attribute__ ((vector_size (64)));
};

template <> struct Vectors<4>
{
    typedef double Doubles __attribute__ ((vector_size (32)));
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int Masks32 __attribute__ ((vector_size (16)));
    typedef long long Longs __attribute__ ((vector_size (32)));
};

template <typename Vector, typename Element>
inline Vector loadRow (const Element* source) noexcept
{
    Vector v;
    __builtin_memcpy (&v, source, sizeof (v));
    return v;
}

template <typename Vector, typename Element>
inline void storeRow (Element* target, Vector v) noexcept
{
    __builtin_memcpy (target, &v, sizeof (v));
}

template <typename Vector>
inline Vector flushed (Vector v, Vector threshold) noexcept
{
    return (v < threshold && v > -threshold) ? Vector {} : v;
}

/** QuadratureSine::keepUnitAmplitude() in every lane whose increment changed: the same measure,
    test and scale. */
template <typename D, typename Longs>
inline void keepUnitAmplitude (D& c, D& s, D increment, Longs changed) noexcept
{
    const auto measure = c * c + s * s - increment * c * s;
    const auto strays = changed && measure > 0.0 && (measure - 1.0 > 1.0e-6 || 1.0 - measure > 1.0e-6);
    Longs any = strays;

    for (decltype (sizeof (int)) lane = 1; lane < sizeof (D) / sizeof (double); ++lane)
        any[0] |= strays[lane];

    if (any[0] == 0)
        return;

    for (decltype (sizeof (int)) lane = 0; lane < sizeof (D) / sizeof (double); ++lane)
    {
        if (strays[lane] != 0)
        {
            const auto scale = 1.0 / __builtin_sqrt (measure[lane]);
            c[lane] *= scale;
            s[lane] *= scale;
        }
    }
}

/** Whether any lane of group k changes its increments within the rows, or against the sample
    before them. */
template <typename D, typename Longs, int L>
inline bool incrementsChange (const OscillatorBankRows& rows, int k, int numSamples) noexcept
{
    auto carrier = loadRow<D> (rows.carrierChecked + k * L);
    auto modulator = loadRow<D> (rows.modulatorChecked + k * L);
    Longs changes {};

    for (int i = 0; i < numSamples; ++i)
    {
        const auto at = i * OscillatorBankRows::lanes + k * L;
        const auto nextCarrier = loadRow<D> (rows.carrierIncrement + at);
        const auto nextModulator = loadRow<D> (rows.modulatorIncrement + at);
        changes |= (nextCarrier != carrier) | (nextModulator != modulator);
        carrier = nextCarrier;
        modulator = nextModulator;
    }

    for (decltype (sizeof (int)) lane = 1; lane < L; ++lane)
        changes[0] |= changes[lane];

    return changes[0] != 0;
}

template <int L, bool followsNote, int subSteps>
inline void runLanes (const OscillatorBankRows& rows, int numSamples, double lowpassCoef, int usedLanes) noexcept
{
    using D = typename Vectors<L>::Doubles;
    using F = typename Vectors<L>::Floats;
    using Masks32 = typename Vectors<L>::Masks32;
    constexpr decltype (sizeof (int)) allGroups = OscillatorBankRows::lanes / L;

    // only the groups of lanes in use: a few voices need not pay for eight lanes
    const auto wanted = static_cast<decltype (sizeof (int))> ((usedLanes + L - 1) / L);
    const auto groups = wanted < allGroups ? wanted : allGroups;

    const D g = D {} + lowpassCoef;
    const D oneMinusG = D {} + (1.0 - lowpassCoef);
    const D thresholdD = D {} + 1.1754943508222875e-29;
    const F thresholdF = F {} + static_cast<float> (1.1754943508222875e-29);
    const F plusOne = F {} + 1.0f, minusOne = F {} - 1.0f, zeroF = F {};

    using Longs = typename Vectors<L>::Longs;
    D carrierCos[allGroups], carrierSin[allGroups], modulatorCos[allGroups], modulatorSin[allGroups];
    D low1[allGroups], low2[allGroups];
    F held[allGroups], clock[allGroups];

    // The levels are looked after only where an increment moves: a held note's lanes skip it.
    bool changes[allGroups];
    D carrierBefore[allGroups], modulatorBefore[allGroups];

    for (decltype (sizeof (int)) k = 0; k < groups; ++k)
    {
        carrierCos[k] = loadRow<D> (rows.carrierCos + static_cast<int> (k) * L);
        carrierSin[k] = loadRow<D> (rows.carrierSin + static_cast<int> (k) * L);
        modulatorCos[k] = loadRow<D> (rows.modulatorCos + static_cast<int> (k) * L);
        modulatorSin[k] = loadRow<D> (rows.modulatorSin + static_cast<int> (k) * L);
        low1[k] = loadRow<D> (rows.lowpass1 + static_cast<int> (k) * L);
        low2[k] = loadRow<D> (rows.lowpass2 + static_cast<int> (k) * L);
        held[k] = loadRow<F> (rows.held + static_cast<int> (k) * L);
        clock[k] = loadRow<F> (rows.count + static_cast<int> (k) * L);
        carrierBefore[k] = loadRow<D> (rows.carrierChecked + static_cast<int> (k) * L);
        modulatorBefore[k] = loadRow<D> (rows.modulatorChecked + static_cast<int> (k) * L);
        changes[k] = incrementsChange<D, Longs, L> (rows, static_cast<int> (k), numSamples);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (decltype (sizeof (int)) k = 0; k < groups; ++k)
        {
            const auto at = i * OscillatorBankRows::lanes + static_cast<int> (k) * L;
            const auto carrierStep = loadRow<D> (rows.carrierIncrement + at);
            const auto modulatorStep = loadRow<D> (rows.modulatorIncrement + at);
            const auto widthTerm = loadRow<F> (rows.widthTerm + at);
            const auto heldGain = loadRow<F> (rows.heldGain + at);
            const auto gateGain = loadRow<F> (rows.gateGain + at);
            const auto jitter = loadRow<F> (rows.jitter + at);
            const auto period = loadRow<F> (rows.periodSamples + at);
            const auto gateLevel = loadRow<F> (rows.gateLevel + at);
            const auto gateModDepth = __builtin_convertvector (loadRow<F> (rows.gateModDepth + at), D);
            F result {};

            if (changes[k])
            {
                keepUnitAmplitude (carrierCos[k], carrierSin[k], carrierStep, carrierStep != carrierBefore[k]);
                keepUnitAmplitude (modulatorCos[k], modulatorSin[k], modulatorStep, modulatorStep != modulatorBefore[k]);
                carrierBefore[k] = carrierStep;
                modulatorBefore[k] = modulatorStep;
            }

            for (int step = 0; step < subSteps; ++step)
            {
                carrierCos[k] = carrierCos[k] - carrierStep * carrierSin[k];
                carrierSin[k] = carrierSin[k] + carrierStep * carrierCos[k];
                const auto carrierValue = carrierSin[k];
                F gate;

                if constexpr (followsNote)
                {
                    modulatorCos[k] = modulatorCos[k] - modulatorStep * modulatorSin[k];
                    modulatorSin[k] = modulatorSin[k] + modulatorStep * modulatorCos[k];
                    const auto open = __builtin_convertvector (modulatorSin[k] > __builtin_convertvector (widthTerm, D), Masks32);
                    gate = open ? plusOne : minusOne;
                }
                else
                {
                    clock[k] = clock[k] > period ? clock[k] - period : clock[k];
                    const auto high = clock[k] < 0.5f * widthTerm * period;
                    clock[k] = clock[k] + 1.0f;
                    modulatorCos[k] = modulatorCos[k] - modulatorStep * modulatorSin[k];
                    modulatorSin[k] = modulatorSin[k] + modulatorStep * modulatorCos[k];
                    const auto level = __builtin_convertvector (high ? gateLevel : -gateLevel, D);
                    gate = __builtin_convertvector (level + gateModDepth * modulatorSin[k], F);
                }

                held[k] = gate > zeroF ? __builtin_convertvector (carrierValue, F) : held[k];

                const auto v = (heldGain * held[k] + gateGain * gate) * (1.0f + jitter) + jitter;
                low1[k] = oneMinusG * __builtin_convertvector (v, D) + g * low1[k];
                low2[k] = oneMinusG * __builtin_convertvector (__builtin_convertvector (low1[k], F), D) + g * low2[k];

                if (step == 0)
                    result = __builtin_convertvector (low2[k], F);
            }

            storeRow (rows.output + at, result);

            carrierCos[k] = flushed (carrierCos[k], thresholdD);
            carrierSin[k] = flushed (carrierSin[k], thresholdD);
            modulatorCos[k] = flushed (modulatorCos[k], thresholdD);
            modulatorSin[k] = flushed (modulatorSin[k], thresholdD);
            held[k] = flushed (held[k], thresholdF);
            low1[k] = flushed (low1[k], thresholdD);
            low2[k] = flushed (low2[k], thresholdD);
        }
    }

    for (decltype (sizeof (int)) k = 0; k < groups; ++k)
    {
        storeRow (rows.carrierCos + static_cast<int> (k) * L, carrierCos[k]);
        storeRow (rows.carrierSin + static_cast<int> (k) * L, carrierSin[k]);
        storeRow (rows.modulatorCos + static_cast<int> (k) * L, modulatorCos[k]);
        storeRow (rows.modulatorSin + static_cast<int> (k) * L, modulatorSin[k]);
        storeRow (rows.lowpass1 + static_cast<int> (k) * L, low1[k]);
        storeRow (rows.lowpass2 + static_cast<int> (k) * L, low2[k]);
        storeRow (rows.held + static_cast<int> (k) * L, held[k]);
        storeRow (rows.count + static_cast<int> (k) * L, clock[k]);

        if (numSamples > 0)
        {
            const auto last = (numSamples - 1) * OscillatorBankRows::lanes + static_cast<int> (k) * L;
            storeRow (rows.carrierChecked + static_cast<int> (k) * L, loadRow<D> (rows.carrierIncrement + last));
            storeRow (rows.modulatorChecked + static_cast<int> (k) * L, loadRow<D> (rows.modulatorIncrement + last));
        }
    }
}

/** Each lane's samples laterFrom .. laterTo − 1 of both increment rows hold half steps: turned
    into increments, 2 sin (half step), as QuadratureSine::incrementFor() gives them for half
    steps within ±1.5. The other samples stay as they are. */
template <int L>
inline void incrementsOfHalfSteps (const OscillatorBankRows& rows, int numSamples) noexcept
{
    using D = typename Vectors<L>::Doubles;
    using Longs = typename Vectors<L>::Longs;
    constexpr decltype (sizeof (int)) groups = OscillatorBankRows::lanes / L;
    Longs from[groups], to[groups];

    for (decltype (sizeof (int)) k = 0; k < groups; ++k)
        for (decltype (sizeof (int)) lane = 0; lane < L; ++lane)
        {
            from[k][lane] = rows.laterFrom[k * L + lane];
            to[k][lane] = rows.laterTo[k * L + lane];
        }

    for (int i = 0; i < numSamples; ++i)
    {
        const Longs sample = Longs {} + i;

        for (decltype (sizeof (int)) k = 0; k < groups; ++k)
        {
            const auto at = i * OscillatorBankRows::lanes + static_cast<int> (k) * L;
            const auto inRange = sample >= from[k] && sample < to[k];
            const auto carrier = loadRow<D> (rows.carrierIncrement + at);
            const auto modulator = loadRow<D> (rows.modulatorIncrement + at);
            storeRow (rows.carrierIncrement + at, inRange ? 2.0 * polynomialSineOf (carrier) : carrier);
            storeRow (rows.modulatorIncrement + at, inRange ? 2.0 * polynomialSineOf (modulator) : modulator);
        }
    }
}

/** The four specialisations: per mode and step count, so the loop has no branch on either. */
template <int L>
inline void runAll (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps, double lowpassCoef,
                    int usedLanes) noexcept
{
    if (followsNote)
        subSteps == 4 ? runLanes<L, true, 4> (rows, numSamples, lowpassCoef, usedLanes)
                      : runLanes<L, true, 1> (rows, numSamples, lowpassCoef, usedLanes);
    else
        subSteps == 4 ? runLanes<L, false, 4> (rows, numSamples, lowpassCoef, usedLanes)
                      : runLanes<L, false, 1> (rows, numSamples, lowpassCoef, usedLanes);
}
} // namespace
