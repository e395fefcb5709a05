/*
 * Turns text typed in the editor or sent by a host back into a parameter's value, each function
 * undoing one way of showing it. Most functions read the leading float of the trimmed text, while
 * divisions, waves and note names first match their labels and fall back to that number.
 */
#include "ValueFromText.h"

#include "common/TempoDivision.h"
#include "../voice/ModulatorRatios.h"

#include <array>
#include <cmath>

namespace valueFromText
{
namespace
{
/** A text that shows a value cut to a whole number reads back a hair above that number, so
    that it shows the same number again. */
constexpr float aboveCut = 0.01f;

/** The entry of a list of words the text names (letter case ignored), or none. */
int wordIndex (const juce::String& text, const juce::StringArray& words)
{
    return words.indexOf (text.trim(), true);
}

const juce::StringArray lfoWaves { "off", "sinus", "triangle", "square", "random" };

/** The index of the tempo division label the text names, or none. */
int divisionIndex (const juce::String& text)
{
    for (int index = 0; index < 10; ++index)
    {
        juce::String label;
        tempoDivision (static_cast<float> (index), label);
        if (label.equalsIgnoreCase (text.trim()))
            return index;
    }
    return -1;
}
} // namespace

float number (const juce::String& text)
{
    return text.trim().getFloatValue();
}

float semitones36 (const juce::String& text)
{
    // Maps -36..36 semitones onto 0..1: 0 gives 0.5, and 12 gives about 0.667.
    return (number (text) / 36.0f + 1.0f) * 0.5f;
}

float sweepTime (const juce::String& text, double sampleRate)
{
    // Inverse of (v³ · r · 6.3 + 128) / r seconds.
    const auto r = sampleRate + 0.001;
    // At 44100 Hz, "128" gives about 0.0199, whose cube root, about 0.271, is the value. Texts
    // under about 2.9 ms (128 samples) clamp to 0.
    const auto cubed = ((number (text) + aboveCut) / 1000.0 * r - 128.0) / (r * 6.3);
    return static_cast<float> (std::cbrt (std::max (0.0, cubed)));
}

float squaredPercent (const juce::String& text)
{
    return std::sqrt (std::max (0.0f, number (text) + aboveCut) / 1000.0f);
}

float modulatorPitch (const juce::String& text, float pitchTrackingMode)
{
    const auto trimmed = text.trim();
    // A unit suffix picks how the text is read; without one, the current tracking mode decides.
    const auto mode = trimmed.endsWithIgnoreCase ("xP")   ? 2
                      : trimmed.endsWithIgnoreCase ("ST") ? 1
                      : trimmed.endsWithIgnoreCase ("Hz") ? 0
                                                          : juce::roundToInt (pitchTrackingMode);
    if (mode == 2)
    {
        const auto ratio = trimmed.upToFirstOccurrenceOf (" ", false, false).trim();
        for (size_t i = 0; i < modulatorRatios.size(); ++i)
            if (ratio == modulatorRatios[i].label)
                return static_cast<float> (i) / 11.0f;
        return 0.0f;
    }

    if (mode == 1)
        return (number (trimmed) / 12.0f + 1.0f) * 0.5f;

    // Log scale from 10 Hz (0) to 16000 Hz (1): 400 Hz gives 0.5, and anything below 10 Hz gives
    // 0.
    return static_cast<float> (std::log (std::max (10.0, static_cast<double> (number (trimmed))) / 10.0) / std::log (1600.0));
}

float time (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Only a trailing s without ms means seconds; bare numbers count as milliseconds, so "250"
    // gives 0.25.
    const auto inSeconds = trimmed.endsWithIgnoreCase ("s") && ! trimmed.endsWithIgnoreCase ("ms");
    return inSeconds ? number (trimmed) : number (trimmed) / 1000.0f;
}

float level (const juce::String& text)
{
    return (number (text) + aboveCut) / 100.0f;
}

float tenths (const juce::String& text)
{
    return (number (text) + aboveCut) / 10.0f;
}

float decibels (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return 0.0f;
    return std::pow (10.0f, number (text) / 20.0f);
}

float filterType (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("off"))
        return 0.0f;
    // Reads the number after the last "type": "Type 2" gives 0.5.
    return number (trimmed.fromLastOccurrenceOf ("type", false, true)) / 4.0f;
}

float division (const juce::String& text)
{
    const auto index = divisionIndex (text);
    return index >= 0 ? static_cast<float> (index) : number (text);
}

float signedPercent (const juce::String& text)
{
    return number (text.removeCharacters ("+"));
}

float lfoWave (const juce::String& text)
{
    const auto index = wordIndex (text, lfoWaves);
    return index >= 0 ? static_cast<float> (index) / 4.0f : number (text);
}

float lfoRate (const juce::String& text)
{
    // Log scale from 0.1 (0) to 10 (1): 1 gives 0.5, and lower rates clamp to 0.
    return static_cast<float> (std::log10 (std::max (0.1, static_cast<double> (number (text))) / 0.1) / 2.0);
}

// Division index 3 reads back as 3.5/9 ≈ 0.389, which floor(9 · delay) in SpaceEffects turns back
// into 3.
float delayTime (const juce::String& text, bool synced)
{
    // Synced, a division's index in the middle of its ninth; else 0.01 s plus 0.19 s per unit.
    if (const auto index = divisionIndex (text); synced || index >= 0)
        return index >= 0 ? (static_cast<float> (index) + 0.5f) / 9.0f : number (text);

    // Unsynced text is in milliseconds: "150" gives 0.14/0.19 ≈ 0.737.
    return (number (text) / 1000.0f - 0.01f) / 0.19f;
}

float tenThousandths (const juce::String& text)
{
    return number (text) / 10000.0f;
}

float noteName (const juce::String& text)
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto trimmed = text.trim().toUpperCase();
    const auto octaveStart = trimmed.indexOfAnyOf ("-0123456789");

    // A name must come before the octave; text starting with a digit or a minus, such as "60",
    // falls through to the plain number.
    if (octaveStart > 0)
    {
        auto name = trimmed.substring (0, octaveStart);
        // A flat is the sharp of the note below.
        const auto flat = name.length() == 2 && name.endsWithChar ('B');
        auto pitchClass = names.indexOf (flat ? name.dropLastCharacters (1) : name);
        if (pitchClass >= 0)
        {
            // "EB3" (from "Eb3") is E less one, pitch class 3, so (3 + 1) · 12 + 3 = 51; "C4"
            // gives 60.
            pitchClass -= flat ? 1 : 0;
            return static_cast<float> ((trimmed.substring (octaveStart).getIntValue() + 1) * 12 + pitchClass);
        }
    }

    return number (trimmed);
}
} // namespace valueFromText
