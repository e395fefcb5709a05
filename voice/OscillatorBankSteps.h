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

/** Whether any lane of a mask is set: the halves ORed together down to one lane. */
template <typename Longs>
inline bool anyLane (Longs m) noexcept
{
    constexpr auto lanes = sizeof (Longs) / sizeof (long long);

    if constexpr (lanes == 8)
        m |= __builtin_shufflevector (m, m, 4, 5, 6, 7, 0, 1, 2, 3);

    if constexpr (lanes >= 4)
    {
        if constexpr (lanes == 8)
            m |= __builtin_shufflevector (m, m, 2, 3, 0, 1, 6, 7, 4, 5);
        else
            m |= __builtin_shufflevector (m, m, 2, 3, 0, 1);
    }

    return (m[0] | m[1]) != 0;
}

/** |x|: the sign bit cleared, as std::abs does it. */
template <typename D>
inline D magnitude (D x) noexcept
{
    typedef long long Bits __attribute__ ((vector_size (sizeof (D))));
    Bits bits;
    __builtin_memcpy (&bits, &x, sizeof (x));
    bits &= 0x7fffffffffffffffLL;
    __builtin_memcpy (&x, &bits, sizeof (x));
    return x;
}

/** QuadratureSine::keepUnitAmplitude() in the lanes that are due (their summed changes past
    its drift limit), the same measure, test and scale. */
template <typename D, typename Longs>
inline void scaleOntoUnit (D& c, D& s, D increment, D& drift, Longs due) noexcept
{
    // masks are all ones or all zeros: bitwise operators combine them without further compares
    const auto measure = c * c + s * s - increment * c * s;
    const Longs strays = due & (measure > 0.0) & ((measure - 1.0 > 1.0e-6) | (1.0 - measure > 1.0e-6));
    const Longs far = strays & ((measure - 1.0 >= 0.1) | (1.0 - measure >= 0.1));
    D scale = strays ? 1.5 - 0.5 * measure : D {} + 1.0;

    if (anyLane (far))
        for (decltype (sizeof (int)) lane = 0; lane < sizeof (D) / sizeof (double); ++lane)
            if (far[lane] != 0)
                scale[lane] = 1.0 / __builtin_sqrt (measure[lane]);

    c *= scale;
    s *= scale;
    drift = due ? D {} : drift;
}

/** Whether any lane of group k changes its increments within the rows, or against the sample
    before them. */
template <typename D, typename Longs, int L>
inline bool incrementsChange (const OscillatorBankRows& rows, int k, int numSamples) noexcept
{
    auto carrier = loadRow<D> (rows.carrierLast + k * L);
    auto modulator = loadRow<D> (rows.modulatorLast + k * L);
    Longs changes {};

    // a moving voice shows it at once; the masks are gathered eight samples at a time
    for (int i = 0; i < numSamples; ++i)
    {
        const auto at = i * OscillatorBankRows::lanes + k * L;
        const auto nextCarrier = loadRow<D> (rows.carrierIncrement + at);
        const auto nextModulator = loadRow<D> (rows.modulatorIncrement + at);
        changes |= (nextCarrier != carrier) | (nextModulator != modulator);
        carrier = nextCarrier;
        modulator = nextModulator;

        if ((i & 7) == 0 && anyLane (changes))
            return true;
    }

    return anyLane (changes);
}

/** Steps the lanes; with keepsLevels, the groups whose changes flag is set look after their sines'
    levels (a separate build of the loop: held notes' pieces run without that code in the way). */
template <int L, bool followsNote, int subSteps, bool keepsLevels>
inline void runLanes (const OscillatorBankRows& rows, int numSamples, double lowpassCoef, int usedLanes,
                      const bool* changes) noexcept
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

    D carrierLast[allGroups], modulatorLast[allGroups], carrierDrift[allGroups], modulatorDrift[allGroups];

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
        carrierLast[k] = loadRow<D> (rows.carrierLast + static_cast<int> (k) * L);
        modulatorLast[k] = loadRow<D> (rows.modulatorLast + static_cast<int> (k) * L);
        carrierDrift[k] = loadRow<D> (rows.carrierDrift + static_cast<int> (k) * L);
        modulatorDrift[k] = loadRow<D> (rows.modulatorDrift + static_cast<int> (k) * L);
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

            // QuadratureSine::keepUnitAmplitude(): the changes of the increments summed, and the
            // lanes past the limit looked at
            if (keepsLevels && changes[k])
            {
                carrierDrift[k] += magnitude (carrierStep - carrierLast[k]);
                modulatorDrift[k] += magnitude (modulatorStep - modulatorLast[k]);
                carrierLast[k] = carrierStep;
                modulatorLast[k] = modulatorStep;
                const Longs carrierDue = carrierDrift[k] > 2.0e-5;
                const Longs modulatorDue = modulatorDrift[k] > 2.0e-5;

                if (anyLane (carrierDue | modulatorDue))
                {
                    scaleOntoUnit (carrierCos[k], carrierSin[k], carrierStep, carrierDrift[k], carrierDue);
                    scaleOntoUnit (modulatorCos[k], modulatorSin[k], modulatorStep, modulatorDrift[k], modulatorDue);
                }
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

        storeRow (rows.carrierLast + static_cast<int> (k) * L, carrierLast[k]);
        storeRow (rows.modulatorLast + static_cast<int> (k) * L, modulatorLast[k]);
        storeRow (rows.carrierDrift + static_cast<int> (k) * L, carrierDrift[k]);
        storeRow (rows.modulatorDrift + static_cast<int> (k) * L, modulatorDrift[k]);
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

/** A value as a type, for choosing a specialisation (not the library's: see the top). */
template <typename T, T v>
struct Constant
{
    static constexpr T value = v;
};

/** The specialisations: per mode, step count and whether any group's increments move, so the
    loop has no branch on either. */
template <int L>
inline void runAll (const OscillatorBankRows& rows, int numSamples, bool followsNote, int subSteps, double lowpassCoef,
                    int usedLanes) noexcept
{
    using D = typename Vectors<L>::Doubles;
    using Longs = typename Vectors<L>::Longs;
    constexpr auto allGroups = OscillatorBankRows::lanes / L;
    const auto wanted = (usedLanes + L - 1) / L;
    const auto groups = wanted < allGroups ? wanted : allGroups;

    // The levels are looked after only where an increment moves: a held note's lanes skip it.
    bool changes[static_cast<decltype (sizeof (int))> (allGroups)] {};
    bool anyChanges = false;

    for (int k = 0; k < groups; ++k)
    {
        changes[k] = incrementsChange<D, Longs, L> (rows, k, numSamples);
        anyChanges = anyChanges || changes[k];
    }

    const auto run = [&] (auto follows, auto steps, auto keeps)
    {
        runLanes<L, decltype (follows)::value, decltype (steps)::value, decltype (keeps)::value> (rows, numSamples, lowpassCoef,
                                                                                                 usedLanes, changes);
    };

    using Yes = Constant<bool, true>;
    using No = Constant<bool, false>;
    using Four = Constant<int, 4>;
    using One = Constant<int, 1>;

    if (followsNote)
    {
        if (subSteps == 4)
            anyChanges ? run (Yes {}, Four {}, Yes {}) : run (Yes {}, Four {}, No {});
        else
            anyChanges ? run (Yes {}, One {}, Yes {}) : run (Yes {}, One {}, No {});
    }
    else
    {
        if (subSteps == 4)
            anyChanges ? run (No {}, Four {}, Yes {}) : run (No {}, Four {}, No {});
        else
            anyChanges ? run (No {}, One {}, Yes {}) : run (No {}, One {}, No {});
    }
}
} // namespace
