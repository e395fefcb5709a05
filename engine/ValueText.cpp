/*
 * Formats plain parameter values as display text: most functions scale the value, round or
 * truncate it through truncated and add a unit, while the choice lists index a fixed name table
 * through entryOrSpace. truncated clamps to ±2e9 and turns NaN and infinities into 0, so each int
 * conversion stays in range.
 */
#include "ValueText.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "common/TempoDivision.h"
#include "../voice/ModulatorRatios.h"

#include <array>
#include <cmath>

namespace valueText
{
namespace
{
// Truncation toward zero that stays defined for NaN and huge values.
int truncated (double x)
{
    if (! std::isfinite (x))
        return 0;

    return static_cast<int> (juce::jlimit (-2.0e9, 2.0e9, x));
}

template <size_t N>
juce::String entryOrSpace (const std::array<const char*, N>& entries, float v)
{
    // Four steps per unit: v=0.5 gives index 2 and v=1.0 gives 4. A negative index, or one of N or
    // more, shows a single space.
    const auto index = truncated (4.0f * v);
    return juce::isPositiveAndBelow (index, static_cast<int> (N)) ? juce::String (entries[static_cast<size_t> (index)])
                                                                  : juce::String (" ");
}
} // namespace

juce::String semitones36 (float v)
{
    return juce::String ((2.0f * v - 1.0f) * 36.0f, 2) + " ST";
}

juce::String sweepTime (float v, double sampleRate)
{
    // The added 0.001 keeps the divisor non-zero at a sample rate of 0. At 48000 Hz, v=0 gives
    // 128/48000 s, shown as 2 ms.
    const auto r = static_cast<float> (sampleRate + 0.001);
    return juce::String (truncated ((v * v * v * r * 6.3 + 128.0) / r * 1000.0)) + " ms";
}

juce::String squaredPercent (float v)
{
    return juce::String (truncated (1000.0f * v * v)) + " %";
}

juce::String modulatorPitch (float v, float pitchTrackingMode)
{
    const auto mode = juce::roundToInt (pitchTrackingMode);

    if (mode == 2)
    {
        // v=3/11 picks entry 3. The index is clamped to the table, so any v lands on a label.
        const auto index = juce::jlimit (0, static_cast<int> (modulatorRatios.size()) - 1,
                                         juce::roundToInt (v * 11.0f + 1.5e-8f));
        return juce::String (modulatorRatios[static_cast<size_t> (index)].label) + " xP";
    }

    if (mode == 1)
        return juce::String ((2.0f * v - 1.0f) * 12.0f, 2) + " ST";

    // v=0 gives 10 Hz and v=1 gives 16000 Hz; the 0.5 rounds to the nearest whole hertz.
    return juce::String (truncated (10.0 * std::pow (1600.0, static_cast<double> (v)) + 0.5)) + " Hz";
}

juce::String time (float v)
{
    // Below one second the value shows as rounded whole milliseconds (v=0.25 gives 250 ms); from
    // there on it shows seconds with one decimal.
    if (v * 1000.0f < 1000.0f)
        return juce::String (truncated (v * 1000.0f + 0.5f)) + " ms";

    return juce::String (v, 1) + " s";
}

juce::String level (float v)
{
    return juce::String (truncated (v * 100.0f)) + " lvl";
}

juce::String tenths (float v)
{
    return juce::String (truncated (v * 10.0f));
}

juce::String decibels (float v)
{
    // Zero or negative gain reads off. Otherwise v=0.5 gives -6.0 dB, and anything quieter than
    // -100 dB shows -100.0 dB.
    if (v <= 0.0f)
        return "off";

    return juce::String (juce::jmax (20.0f * std::log10 (v), -100.0f), 1) + " dB";
}

juce::String filterType (float v)
{
    static constexpr std::array<const char*, 5> names { "off", "type 1", "type 2", "type 3", "type 4" };
    return entryOrSpace (names, v);
}

juce::String division (float v)
{
    juce::String label;
    tempoDivision (v, label);
    return label;
}

juce::String signedPercent (float v)
{
    return juce::String (v > 0.0f ? "+" : " ") + juce::String (truncated (v)) + " %";
}

juce::String lfoWave (float v)
{
    static constexpr std::array<const char*, 5> names { "off", "sinus", "triangle", "square", "random" };
    return entryOrSpace (names, v);
}

juce::String lfoRate (float v)
{
    return juce::String (0.1 * std::pow (100.0, static_cast<double> (v)), 2) + " Hz";
}

juce::String delayTime (float v, bool synced, float delaySecondsInEffect)
{
    // When synced, floor(9v) picks the division. Otherwise v is ignored and the delay the effect
    // runs is shown.
    if (synced)
        return division (std::floor (9.0f * v));

    return juce::String (truncated (delaySecondsInEffect * 1000.0f + 0.5f)) + " ms";
}

juce::String tenThousandths (float v)
{
    return juce::String (v * 10000.0f, 2);
}

juce::String noteName (float v)
{
    return juce::MidiMessage::getMidiNoteName (truncated (v), true, true, 4);
}
} // namespace valueText
