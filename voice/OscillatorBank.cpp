#include "OscillatorBank.h"

#include "PolynomialSine.h"

#include <cmath>

int OscillatorBank::lanesPerStep() noexcept
{
    static const int lanesAtOnce = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") ? 4 : 2; }();
    return lanesAtOnce;
}

void OscillatorBank::load (int lane, const WaveModOscillator& oscillator) noexcept
{
    carrierCos[lane] = oscillator.carrier.getCosine();
    carrierSin[lane] = oscillator.carrier.getSine();
    modulatorCos[lane] = oscillator.modulator.getCosine();
    modulatorSin[lane] = oscillator.modulator.getSine();
    lowpass1[lane] = oscillator.lp1;
    lowpass2[lane] = oscillator.lp2;
    held[lane] = oscillator.heldValue;
    count[lane] = oscillator.count;
}

void OscillatorBank::store (int lane, WaveModOscillator& oscillator) const noexcept
{
    oscillator.carrier.setState (carrierCos[lane], carrierSin[lane]);
    oscillator.modulator.setState (modulatorCos[lane], modulatorSin[lane]);
    oscillator.lp1 = lowpass1[lane];
    oscillator.lp2 = lowpass2[lane];
    oscillator.heldValue = held[lane];
    oscillator.count = count[lane];
}

void OscillatorBank::clearLane (int lane, int numSamples) noexcept
{
    carrierCos[lane] = carrierSin[lane] = modulatorCos[lane] = modulatorSin[lane] = 0.0;
    lowpass1[lane] = lowpass2[lane] = 0.0;
    held[lane] = count[lane] = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        setInputs (lane, i, {});
}

void OscillatorBank::incrementsFromHalfSteps (int lane, int from, int to) noexcept
{
    // Each sample's pair is its own chain of steps: the processor overlaps consecutive ones.
    for (int i = from; i < to; ++i)
    {
        const auto k = i * lanes + lane;
        const auto carrierHalf = carrierIncrement[k], modulatorHalf = modulatorIncrement[k];

        if (std::abs (carrierHalf) <= 1.5 && std::abs (modulatorHalf) <= 1.5)
        {
            const auto [carrierSine, modulatorSine] = polynomialSines (carrierHalf, modulatorHalf);
            carrierIncrement[k] = 2.0 * carrierSine;
            modulatorIncrement[k] = 2.0 * modulatorSine;
        }
        else
        {
            carrierIncrement[k] = QuadratureSine::incrementFor (carrierHalf);
            modulatorIncrement[k] = QuadratureSine::incrementFor (modulatorHalf);
        }
    }
}

OscillatorBankRows OscillatorBank::rows() noexcept
{
    return { carrierCos, carrierSin, modulatorCos, modulatorSin, lowpass1, lowpass2, held, count,
             carrierIncrement, modulatorIncrement, periodSamples, widthTerm, heldGain, gateGain, gateLevel,
             gateModDepth, jitter, output };
}

void OscillatorBank::run (int numSamples, bool followsNote, bool oversampled, double lowpassCoef) noexcept
{
    const auto subSteps = oversampled ? 4 : 1;

    if (stepWidth == 4)
        runOscillatorBankAvx2 (rows(), numSamples, followsNote, subSteps, lowpassCoef);
    else
        runOscillatorBankSse2 (rows(), numSamples, followsNote, subSteps, lowpassCoef);
}
