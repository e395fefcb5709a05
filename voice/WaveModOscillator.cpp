#include "WaveModOscillator.h"

#include "Exp2Rows.h"
#include "ModulatorRatios.h"
#include "PolynomialSine.h"

#include <cmath>
#include <limits>

namespace
{
constexpr auto halfPi = juce::MathConstants<double>::halfPi;
constexpr auto twoPi = juce::MathConstants<double>::twoPi;

} // namespace

WaveModOscillator::WaveModOscillator()
{
    applyRates();
    updateWidthTerm();
    updateGateLevels();
    updateMixGains();
}

void WaveModOscillator::setSampleRate (float rate)
{
    baseRate = std::isfinite (rate) ? juce::jmax (16000.0f, rate) : 16000.0f;
    applyRates();
    updateRatio();
    updateWidthTerm();
}

void WaveModOscillator::setOversampled (bool shouldOversample)
{
    // Applied to every voice every block: the rates change only when the switch does.
    if (shouldOversample == oversampled)
        return;

    oversampled = shouldOversample;
    setSampleRate (baseRate);
}

void WaveModOscillator::applyRates() noexcept
{
    subSteps = oversampled ? 4 : 1;
    runRate = baseRate * static_cast<float> (subSteps);
    effectiveRate = juce::jmax (16000.0, static_cast<double> (runRate));
    carrier.setRate (effectiveRate);
    modulator.setRate (effectiveRate);

    // Corner in cycles per run-rate step: 14 kHz at the host rate, 19 kHz when oversampled,
    // at most half the rate.
    const auto corner = oversampled ? 19000.0 / static_cast<double> (runRate)
                                    : 14000.0 / static_cast<double> (baseRate);
    lowpassCoef = std::exp (-twoPi * (corner < 1.0e-6 ? 1.0e-6 : juce::jmin (0.5, corner)));

    // The width smoother runs once per output sample, so at the base rate.
    widthSmoothCoef = std::exp (-twoPi * juce::jmin (0.5, 20.0 / static_cast<double> (baseRate)));
    settledWidthTarget = -1.0f;
    ratesCurrent = false;
}

void WaveModOscillator::setTrackingMode (int mode)
{
    const auto newMode = juce::jlimit (0, 2, mode);

    // Gate levels left stale while the note was followed are brought up to date before a pulse mode runs.
    if (newMode != 1 && ! gateLevelsCurrent)
        updateGateLevels();

    if (newMode != trackingMode || ! ratioCurrent)
    {
        trackingMode = newMode;
        updateRatio();
        updateWidthTerm();
    }
}

void WaveModOscillator::pitchChanged (float newPitch) noexcept
{
    pitch = newPitch;
    updateRatio();
}

void WaveModOscillator::widthChanged (float newWidth) noexcept
{
    width = newWidth;
    updateWidthTerm();

    // Only the pulse modes read the gate levels, and their two sines are dear per sample.
    if (trackingMode != 1)
        updateGateLevels();
    else
        gateLevelsCurrent = false;
}

void WaveModOscillator::mixChanged (float newMix) noexcept
{
    mix = newMix;
    updateMixGains();
}

void WaveModOscillator::sweepEndChanged (float newEndSemitones) noexcept
{
    endSemitones = newEndSemitones;
    endRatio = exp2Rows::of (endSemitones / 12.0f);
}

void WaveModOscillator::restart() noexcept
{
    heldValue = 0.0f;
    count = 0.0f;
    sweepPosition = 0.0f;
    lp1 = lp2 = 0.0;
    carrier.reset();
    modulator.reset();
}

bool WaveModOscillator::stateIsFinite() const noexcept
{
    // x - x is 0 for a finite x and not a number otherwise: one sum tells for all
    const auto sum = (carrier.getCosine() - carrier.getCosine()) + (carrier.getSine() - carrier.getSine())
                   + (modulator.getCosine() - modulator.getCosine()) + (modulator.getSine() - modulator.getSine())
                   + (lp1 - lp1) + (lp2 - lp2) + static_cast<double> ((heldValue - heldValue) + (count - count));
    return sum == 0.0;
}

void WaveModOscillator::updateRatio() noexcept
{
    switch (trackingMode)
    {
        case 0:
            // A fixed modulator frequency in Hz, 10 Hz to 16 kHz.
            ratio = static_cast<float> (10.0 * std::pow (1600.0, static_cast<double> (pitch)));
            break;

        case 1:
            // ±12 semitones around the note.
            ratio = static_cast<float> (std::pow (semitoneRatio, static_cast<double> ((2.0f * pitch - 1.0f) * 12.0f)));
            break;

        default:
        {
            // Single precision, so the knob's snapped values k/11 land exactly on entry k.
            const auto index = static_cast<int> (std::floor (pitch * 11.0f));
            ratio = (index >= 0 && index <= 11) ? static_cast<float> (modulatorRatios[static_cast<size_t> (index)].ratio)
                                                : 1.0f;
            break;
        }
    }

    ratioCurrent = true;
    ratesCurrent = false;
}

void WaveModOscillator::updateWidthTerm() noexcept
{
    switch (trackingMode)
    {
        case 0:  widthTerm = (1.0f - width) * (1.0f - 0.05f) + 0.05f; break;  // pulse duty / 2
        case 1:  widthTerm = width * 0.95f * 2.0f - 1.0f; break;              // sine threshold
        default: widthTerm = (1.0f - width) * (1.0f - 0.09f) + 0.09f; break;  // pulse duty / 2
    }
}

void WaveModOscillator::updateGateLevels() noexcept
{
    // Pulse modes: the wider, the squarer the gate; narrow settings let the modulator sine through.
    const auto kw = static_cast<double> (0.6f + 0.4f * std::sqrt (width));
    const auto [level, modDepth] = polynomialSines (kw * halfPi, (1.0 - kw) * halfPi);
    gateLevel = static_cast<float> (level);
    gateModDepth = static_cast<float> (modDepth);
    gateLevelsCurrent = true;
}

void WaveModOscillator::updateMixGains() noexcept
{
    const auto [held, gate] = polynomialSines ((1.0 - static_cast<double> (mix)) * halfPi, static_cast<double> (mix) * halfPi);
    heldGain = static_cast<float> (held);
    gateGain = static_cast<float> (gate);
}

float WaveModOscillator::advanceSweep() noexcept
{
    sweepPosition += sweepIncrement;
    const auto semitones = (1.0f - sweepPosition) * startSemitones + sweepPosition * endSemitones;
    return std::pow (static_cast<float> (semitoneRatio), semitones);
}

void WaveModOscillator::setGeneratorRates (float noteHz, float sweep) noexcept
{
    ratesCurrent = true;
    ratesNoteHz = noteHz;
    ratesSweep = sweep;
    frequency = juce::jmax (1.0f, noteHz) * sweep * bendFactor;

    float modulatorHz = 0.0f;
    float clockHz = 0.0f;

    if (trackingMode != 0)
    {
        modulatorHz = (ratio + beat) * frequency;
        clockHz = (1.0f + beat) * ratio * frequency;
    }
    else if (noiseOn)
    {
        modulatorHz = (ratio + beat) * frequency;
        clockHz = (1.0f + beat) * ratio;
    }
    else
    {
        modulatorHz = clockHz = (1.0f + beat) * ratio;
    }

    // Above a quarter of the rate the coupled-form sine bends far off pitch; hold it there. The
    // same limit below zero (a modulator pushed negative by an extreme beat) keeps the step
    // under 2, beyond which the recurrence grows without bound.
    const auto highest = effectiveRate * 0.25;
    const auto modulatorRate = juce::jlimit (-highest, highest, static_cast<double> (modulatorHz));
    const auto carrierRate = juce::jmin (static_cast<double> (frequency), highest);

    if (sinesLater)
    {
        modulator.setFrequencyLater (modulatorRate);
        carrier.setFrequencyLater (carrierRate);
    }
    else
    {
        QuadratureSine::setFrequencies (modulator, modulatorRate, carrier, carrierRate);
    }

    // A beat of -1 or below would stop or reverse the clock: then it simply never wraps.
    // Following the note, the gate comes from the modulator and the clock is not read.
    if (trackingMode != 1)
        periodSamples = clockHz > 0.0f ? runRate / clockHz : std::numeric_limits<float>::max();
}

float WaveModOscillator::noiseJitter() noexcept
{
    return noiseLevel * (0.5f + 0.5f * jitterSource.nextFloat());
}

float WaveModOscillator::tick() noexcept
{
    const auto jitter = nextJitter();

    // Specialised per mode and step count, so the inner loop has no branch on either.
    if (trackingMode == 1)
        return oversampled ? runSteps<true, 4> (jitter) : runSteps<true, 1> (jitter);

    return oversampled ? runSteps<false, 4> (jitter) : runSteps<false, 1> (jitter);
}

template <bool followsNote, int numSteps>
float WaveModOscillator::runSteps (float jitter) noexcept
{
    // State in locals for the loop: it is one long dependency chain, so keep it in registers.
    const auto g = lowpassCoef;
    auto carrierSine = carrier;
    auto modulatorSine = modulator;
    auto held = heldValue;
    auto clock = count;
    auto low1 = lp1, low2 = lp2;
    auto result = 0.0f;

    carrierSine.keepUnitAmplitude();
    modulatorSine.keepUnitAmplitude();

    for (int step = 0; step < numSteps; ++step)
    {
        const auto carrierValue = carrierSine.step();
        float gate;

        if constexpr (followsNote)
        {
            gate = modulatorSine.step() > static_cast<double> (widthTerm) ? 1.0f : -1.0f;
        }
        else
        {
            if (clock > periodSamples)
                clock -= periodSamples;

            const auto high = clock < 0.5f * widthTerm * periodSamples;
            clock += 1.0f;
            const auto m = modulatorSine.step();
            gate = static_cast<float> ((high ? gateLevel : -gateLevel) + static_cast<double> (gateModDepth) * m);
        }

        if (gate > 0.0f)
            held = static_cast<float> (carrierValue);

        const auto v = (heldGain * held + gateGain * gate) * (1.0f + jitter) + jitter;
        low1 = (1.0 - g) * static_cast<double> (v) + g * low1;
        low2 = (1.0 - g) * static_cast<double> (static_cast<float> (low1)) + g * low2;

        // Oversampled: only the first sub-step is heard, the others advance the state.
        if (step == 0)
            result = static_cast<float> (low2);
    }

    // The processor runs with denormals off; this guards the states between output samples.
    carrierSine.flush();
    modulatorSine.flush();
    carrier = carrierSine;
    modulator = modulatorSine;
    heldValue = flushDenormal (held);
    count = clock;
    lp1 = flushDenormal (low1);
    lp2 = flushDenormal (low2);
    return result;
}
