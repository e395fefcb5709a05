#pragma once

#include <juce_dsp/juce_dsp.h>

/** A second-order section on the coefficients of the framework's filter designs (b0, b1, b2,
    a1, a2, divided by a0), with the arithmetic of its IIR filter, operation for operation, but
    inline: no call and no pointer to follow every sample. */
class InlineBiquad
{
public:
    /** Takes a second-order design; its state stays as it is. */
    void setCoefficients (const juce::dsp::IIR::Coefficients<float>& design) noexcept
    {
        jassert (design.getFilterOrder() == 2);
        const auto* c = design.getRawCoefficients();
        b0 = c[0];
        b1 = c[1];
        b2 = c[2];
        a1 = c[3];
        a2 = c[4];
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    float process (float x) noexcept
    {
        const auto y = (b0 * x) + s1;
        s1 = (b1 * x) - (a1 * y) + s2;
        s2 = (b2 * x) - (a2 * y);
        return y;
    }

private:
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
