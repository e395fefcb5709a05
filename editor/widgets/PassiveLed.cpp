/*
 * Turns each value into a colour and, in meter mode, a decibel text, then repaints only if either
 * differs from what was last drawn. Meter values pass through a one-pole smoother first; plain
 * values map straight to an amber shade.
 */
#include "PassiveLed.h"

#include <cmath>

namespace kestrune
{
namespace
{
constexpr float floorDecibels = -100.0f;
constexpr float denormalLimit = 1.17549435e-29f;
} // namespace

PassiveLed::PassiveLed (bool isMeter)
    : meterMode (isMeter)
{
    setInterceptsMouseClicks (false, false);

    if (meterMode)
        text = silenceText();
}

juce::String PassiveLed::silenceText()
{
    const auto infinity = juce::String::charToString (0x221e);
    // Falls back to plain text if that character yields an empty string.
    return infinity.isEmpty() ? juce::String ("-INF") : "-" + infinity;
}

void PassiveLed::setValue (float newValue)
{
    value = newValue;
    const auto drawnColour = colour;
    const auto drawnText = text;

    if (meterMode)
        updateMeter();
    else
        colour = juce::Colour ((juce::uint8) juce::jlimit (0, 255, (int) (255.0f * value)),
                               (juce::uint8) juce::jlimit (0, 255, (int) (128.0f * value)),
                               (juce::uint8) 4);

    if (colour != drawnColour || text != drawnText)
        repaint();
}

void PassiveLed::updateMeter()
{
    // Each call moves the smoothed level a fifth of the way toward the new value. A steady input
    // of 1 from silence passes 0.8 after eight calls.
    smoothed = 0.2f * value + 0.8f * smoothed;

    auto level = floorDecibels;
    // Tiny and negative levels read as silence. Tiny ones are also zeroed, so the smoother stops
    // at exactly zero.
    if (std::abs (smoothed) <= denormalLimit)
        smoothed = 0.0f;
    else if (smoothed > 0.0f)
        level = juce::jmax (20.0f * std::log10 (smoothed), floorDecibels);

    if (level <= floorDecibels)
    {
        text = silenceText();
    }
    else
    {
        // The sign goes with the number shown: a steady full-scale level settles a hair below
        // 0 dB in single precision and must still read "+0".
        const auto shown = (int) std::nearbyint (level);
        text = (shown >= 0 ? "+" : "") + juce::String (shown);
    }

    const auto strength = juce::jlimit (0.0f, 1.0f, 0.8f * value + 0.2f);
    // Hue falls from 0.59 at value 0 to 0 at value 1. Strength floors at 0.2, so a silent meter is
    // a dark, muted shade.
    const auto hue = juce::jmax (0.0f, (1.0f - std::sqrt (juce::jmax (0.0f, value))) * 0.59f);
    colour = juce::Colour (hue, strength, strength, (juce::uint8) 255);
}

void PassiveLed::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    if (! meterMode)
    {
        g.setColour (colour);
        g.fillEllipse (area);
        g.setColour (juce::Colour (0xff040404));
        g.drawEllipse (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                       juce::jmax (0.0f, area.getHeight() - 1.0f), 1.0f);
        return;
    }

    g.setColour (colour);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (colour.getRed(), colour.getRed(), (juce::uint8) 4));
    g.drawRoundedRectangle (area.expanded (0.1f), 4.0f, 1.0f);

    g.setColour (juce::Colours::white);
    // Half the light's height, but never below the window's smallest text.
    g.setFont (font.withHeight (juce::jmax (12.0f, area.getHeight() * 0.5f)));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
} // namespace kestrune
