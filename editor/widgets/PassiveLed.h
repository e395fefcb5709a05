#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** An indicator light. Plain: an amber glow in proportion to its value. Meter: a level meter
    showing the smoothed level in decibels, coloured from blue (quiet) to red (full).
    Repaints only when what it draws changes. */
class PassiveLed : public juce::Component
{
public:
    explicit PassiveLed (bool meterMode = false);

    /** Takes a new value: 0..1 in plain mode, a linear level in meter mode. */
    void setValue (float newValue);

    float getValue() const noexcept { return value; }
    juce::Colour getColour() const noexcept { return colour; }
    const juce::String& getText() const noexcept { return text; }
    bool isMeter() const noexcept { return meterMode; }

    /** Text for a level at or below -100 dB. */
    static juce::String silenceText();

    void paint (juce::Graphics&) override;

private:
    void updateMeter();

    float value = 0.0f;
    bool meterMode = false;
    juce::Colour colour { 0xff040480 };
    float smoothed = 0.0f;
    juce::String text;
    juce::Font font;
};
} // namespace kestrune
