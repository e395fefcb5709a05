/*
 * Moves voices' oscillator state into lanes of fixed rows and back, and sends the stepping to the
 * SSE2, AVX2 or AVX-512 build the processor allows. load() copies a voice's sines, drift sums,
 * lowpass and track-and-hold into a lane, setInputs() fills its per-sample inputs, run() steps
 * every lane, and store() gives the state back. Half-step ranges recorded by
 * incrementsFromHalfSteps() are turned into increments at the start of the next run(), which then
 * clears them.
 */
#include "OscillatorBank.h"

#include <algorithm>
#include <cmath>

int OscillatorBank::lanesPerStep() noexcept
{
    // A function-local static: the processor is queried once, on the first call, and every later
    // call returns the same width.
    static const int lanesAtOnce = []
    {
        // Readies the CPU feature data so the queries below give valid answers wherever this first
        // runs.
        __builtin_cpu_init();

        // Eight lanes need all four AVX-512 subsets; lacking any one falls back to the AVX2 check.
        if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq")
            && __builtin_cpu_supports ("avx512bw"))
            return 8;

        return __builtin_cpu_supports ("avx2") ? 4 : 2;
    }();

    return lanesAtOnce;
}

void OscillatorBank::setLanesPerStep (int lanesAtOnce) noexcept
{
    // Starts at 2 and rises only where both the request and the processor allow: asking for 6 on
    // an AVX-512 machine gives 4, and asking for 8 with only AVX2 also gives 4.
    stepWidth = 2;

    for (const auto width : { 4, 8 })
        if (lanesAtOnce >= width && lanesPerStep() >= width)
            stepWidth = width;
}

void OscillatorBank::load (int lane, const WaveModOscillator& oscillator) noexcept
{
    carrierCos[lane] = oscillator.carrier.getCosine();
    carrierSin[lane] = oscillator.carrier.getSine();
    modulatorCos[lane] = oscillator.modulator.getCosine();
    modulatorSin[lane] = oscillator.modulator.getSine();
    carrierLast[lane] = oscillator.carrier.getLastIncrement();
    modulatorLast[lane] = oscillator.modulator.getLastIncrement();
    carrierDrift[lane] = oscillator.carrier.getDrift();
    modulatorDrift[lane] = oscillator.modulator.getDrift();
    lowpass1[lane] = oscillator.lp1;
    lowpass2[lane] = oscillator.lp2;
    held[lane] = oscillator.heldValue;
    count[lane] = oscillator.count;
    // A freshly loaded lane has no pending half steps.
    laterFrom[lane] = laterTo[lane] = 0;
}

void OscillatorBank::store (int lane, WaveModOscillator& oscillator) const noexcept
{
    oscillator.carrier.setState (carrierCos[lane], carrierSin[lane]);
    oscillator.modulator.setState (modulatorCos[lane], modulatorSin[lane]);
    oscillator.carrier.setDrift (carrierLast[lane], carrierDrift[lane]);
    oscillator.modulator.setDrift (modulatorLast[lane], modulatorDrift[lane]);
    oscillator.lp1 = lowpass1[lane];
    oscillator.lp2 = lowpass2[lane];
    oscillator.heldValue = held[lane];
    oscillator.count = count[lane];
}

void OscillatorBank::clearLane (int lane, int numSamples) noexcept
{
    // Zeroed sines stay zero under the rotation, so the lane stays silent whatever it is stepped
    // with.
    carrierCos[lane] = carrierSin[lane] = modulatorCos[lane] = modulatorSin[lane] = 0.0;
    carrierLast[lane] = modulatorLast[lane] = carrierDrift[lane] = modulatorDrift[lane] = 0.0;
    lowpass1[lane] = lowpass2[lane] = 0.0;
    held[lane] = count[lane] = 0.0f;
    laterFrom[lane] = laterTo[lane] = 0;

    for (int i = 0; i < numSamples; ++i)
        setInputs (lane, i, {});
}

void OscillatorBank::incrementsFromHalfSteps (int lane, int from, int to) noexcept
{
    // The lanes' polynomial is the one incrementFor() takes within ±1.5, which the oscillator's
    // rates keep to; anything else is turned here, one by one.
    for (int i = from; i < to; ++i)
    {
        const auto k = i * lanes + lane;

        // The negated test also sends NaN here, since NaN fails both comparisons.
        if (! (std::abs (carrierIncrement[k]) <= 1.5 && std::abs (modulatorIncrement[k]) <= 1.5))
        {
            // One sample out of range sends the lane's whole range through the scalar
            // incrementFor(); laterTo stays 0, so run() does not turn these samples again.
            for (int j = from; j < to; ++j)
            {
                carrierIncrement[j * lanes + lane] = QuadratureSine::incrementFor (carrierIncrement[j * lanes + lane]);
                modulatorIncrement[j * lanes + lane] = QuadratureSine::incrementFor (modulatorIncrement[j * lanes + lane]);
            }

            return;
        }
    }

    // The turning waits for run(), where the pending lanes are done together.
    laterFrom[lane] = from;
    laterTo[lane] = to;
}

OscillatorBankRows OscillatorBank::rows() noexcept
{
    return { laterFrom, laterTo, carrierIncrement, modulatorIncrement, carrierCos, carrierSin, modulatorCos,
             modulatorSin, carrierLast, modulatorLast, carrierDrift, modulatorDrift, lowpass1, lowpass2, held, count, periodSamples, widthTerm, heldGain, gateGain, gateLevel,
             gateModDepth, jitter, output };
}

void OscillatorBank::run (int numSamples, bool followsNote, bool oversampled, double lowpassCoef, int usedLanes) noexcept
{
    const auto subSteps = oversampled ? 4 : 1;
    // laterTo is 0 for a lane with nothing pending, so any positive entry means work.
    const auto halfStepsLeft = std::any_of (laterTo, laterTo + lanes, [] (int to) { return to > 0; });
    // With stepWidth 8 and three voices this gives 4, so no step covers four empty lanes.
    const auto width = lanesPerStepFor (usedLanes);

    if (halfStepsLeft && width == 8)
        incrementsOfHalfStepsAvx512 (rows(), numSamples);
    else if (halfStepsLeft && width == 4)
        incrementsOfHalfStepsAvx2 (rows(), numSamples);
    else if (halfStepsLeft)
        incrementsOfHalfStepsSse2 (rows(), numSamples);

    // Cleared before stepping, so the next run() does not turn increments that are already turned.
    std::fill (laterTo, laterTo + lanes, 0);

    if (width == 8)
        runOscillatorBankAvx512 (rows(), numSamples, followsNote, subSteps, lowpassCoef, usedLanes);
    else if (width == 4)
        runOscillatorBankAvx2 (rows(), numSamples, followsNote, subSteps, lowpassCoef, usedLanes);
    else
        runOscillatorBankSse2 (rows(), numSamples, followsNote, subSteps, lowpassCoef, usedLanes);
}
