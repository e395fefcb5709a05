#include "SnapSteps.h"

namespace snapSteps
{
namespace
{
constexpr int semitonesOf72 = 72;      // ±36 semitones
constexpr int semitonesOf24 = 24;      // ±12 semitones
constexpr int ratioTableSteps = 11;    // 12 ratios
} // namespace

int trackingMode (float normalisedMode)
{
    return static_cast<int> (static_cast<double> (normalisedMode * 2.0f) + 0.5);
}

Steps stepsFor (bool snapOn, int mode)
{
    if (mode == 2)
        return { snapOn ? semitonesOf72 : 0, ratioTableSteps };
    if (! snapOn)
        return {};
    return { semitonesOf72, mode == 1 ? semitonesOf24 : 0 };
}

void setKnobSteps (juce::Slider& knob, int steps)
{
    // The slider keeps its skew through a new range.
    knob.setRange (0.0, 1.0, steps > 0 ? 1.0 / steps : 0.0);
}

void roundToSteps (juce::RangedAudioParameter& parameter, int steps)
{
    if (steps <= 0)
        return;
    // The product in single precision and the nudge in double: a value exactly between two
    // steps goes to the upper one.
    const auto scaled = parameter.getValue() * static_cast<float> (steps);
    const auto step = juce::roundToInt (static_cast<double> (scaled) + 1.5e-8);
    parameter.setValueNotifyingHost (static_cast<float> (step) / static_cast<float> (steps));
}
} // namespace snapSteps
