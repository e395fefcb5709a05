#include "OutputStage.h"

#include <cmath>

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

// The tone low-pass sits at 12 kHz; where that is not well below Nyquist (22.05 kHz and
// lower rates) its design would be unstable, and there is nothing above it to tame anyway.
bool toneLowPassFits (double sampleRate) noexcept
{
    return 12000.0 < 0.45 * sampleRate;
}
} // namespace

OutputStage::OutputStage()
{
    prepare (44100.0);
}

void OutputStage::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    if (toneLowPassFits (rate))
        *toneLowPass.coefficients = ArrayCoefficients::makeLowPass (rate, 12000.0f, juce::MathConstants<float>::sqrt2 * 0.5f);
    else
        *toneLowPass.coefficients = std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    *presenceDip.coefficients = ArrayCoefficients::makePeakFilter (rate, 2000.0f, 0.1f, 0.5f);

    // replaced by the first processed sample
    *notch.coefficients = ArrayCoefficients::makeNotch (rate, notchFrequency.getTargetValue(), 0.9f);
    *highPass.coefficients = ArrayCoefficients::makeHighPass (rate, highPassFrequency.getTargetValue(), 0.1f);
    designedRate = 0.0;

    for (auto* filter : { &toneLowPass, &presenceDip, &notch, &highPass })
        filter->reset();

    for (auto* smoother : { &notchFrequency, &highPassFrequency })
    {
        smoother->reset (static_cast<int> (std::floor (0.05 * rate)));
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }

    for (auto* gain : { &makeUp, &outputGain })
        gain->reset (rate, 0.02);

    glidesStarted = false;
}

float OutputStage::mainGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
}

void OutputStage::process (juce::AudioBuffer<float>& buffer, const Settings& settings, double designRate) noexcept
{
    if (glidesStarted)
    {
        notchFrequency.setTargetValue (settings.notchFrequency);
        highPassFrequency.setTargetValue (settings.highPassFrequency);
        makeUp.setTargetValue (makeUpGain (settings.highPassPosition));
        outputGain.setTargetValue (mainGain (settings.mainGainDecibels));
    }
    else
    {
        notchFrequency.setCurrentAndTargetValue (settings.notchFrequency);
        highPassFrequency.setCurrentAndTargetValue (settings.highPassFrequency);
        makeUp.setCurrentAndTargetValue (makeUpGain (settings.highPassPosition));
        outputGain.setCurrentAndTargetValue (mainGain (settings.mainGainDecibels));
        glidesStarted = true;
    }

    const auto numSamples = buffer.getNumSamples();
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : left;

    // Outside a glide every design would repeat the one in place: skip them.
    const auto designsHold = ! notchFrequency.isSmoothing() && ! highPassFrequency.isSmoothing()
                          && notchFrequency.getTargetValue() == designedNotch
                          && highPassFrequency.getTargetValue() == designedHighPass
                          && designRate == designedRate;

    for (int i = 0; i < numSamples; ++i)
    {
        // New notch and high-pass designs every second sample: the glides advance at half rate,
        // so each lasts twice its length in samples. Assigned in place: nothing is allocated.
        if ((i & 1) == 0 && ! designsHold)
        {
            designedNotch = notchFrequency.getNextValue();
            designedHighPass = highPassFrequency.getNextValue();
            designedRate = designRate;
            *notch.coefficients = ArrayCoefficients::makeNotch (designRate, designedNotch, 0.9f);
            *highPass.coefficients = ArrayCoefficients::makeHighPass (designRate, designedHighPass, 0.1f);
        }

        auto x = 0.5f * (left[i] + right[i]);
        x = toneLowPass.processSample (x);
        x = presenceDip.processSample (x);

        if (settings.notchOn)
            x = notch.processSample (x);

        x = highPass.processSample (x);
        left[i] = right[i] = x;
    }

    applyGlidingGain (buffer, makeUp);
    applyGlidingGain (buffer, outputGain);
}

void OutputStage::applyGlidingGain (juce::AudioBuffer<float>& buffer, juce::SmoothedValue<float>& gain) noexcept
{
    if (! gain.isSmoothing())
    {
        if (gain.getTargetValue() != 1.0f)
            buffer.applyGain (gain.getTargetValue());

        return;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto g = gain.getNextValue();
        left[i] *= g;

        if (right != nullptr)
            right[i] *= g;
    }
}

// A plain clamp: the sum-of-magnitudes form overshoots 1 by rounding and turns very large
// samples into 0.
void OutputStage::limit (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = juce::jlimit (-1.0f, 1.0f, samples[i]);
    }
}
