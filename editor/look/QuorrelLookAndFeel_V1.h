#pragma once

#include "KnobPicture.h"
#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The window's base look: palette-coloured knobs with a metal body, slim sliders, softly
    graded buttons. The other looks change a few of its drawings. */
class QuorrelLookAndFeel_V1 : public juce::LookAndFeel_V4
{
public:
    QuorrelLookAndFeel_V1();

    /** Takes the palette and recolours every framework colour id from it. */
    void setPalette (const kestrune::Palette& newPalette);
    const kestrune::Palette& getPalette() const noexcept { return palette; }

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    /** No text is drawn smaller, in design units: at the smallest window (three quarters of
        the design width) that is 9 pixels. */
    static constexpr float minimumTextHeight = 12.0f;

protected:
    /** The colour of a button's text in its present state. */
    static juce::Colour buttonTextColour (const juce::TextButton&);

    /** Where and how a rotary knob is drawn: its square inside the slider area, the pointer's
        angle, and whether it is enabled (a disabled knob is drawn faded). */
    struct KnobGeometry
    {
        juce::Rectangle<float> square;
        float startAngle, angle, endAngle;
        bool enabled;

        float side() const noexcept { return square.getWidth(); }
        juce::Colour faded (juce::Colour c) const { return enabled ? c : c.withMultipliedAlpha (0.4f); }
    };

    /** Nothing when the area is too small to draw a knob in. */
    static std::optional<KnobGeometry> knobGeometry (int x, int y, int width, int height, float sliderPos,
                                                     float rotaryStartAngle, float rotaryEndAngle, const juce::Slider&);

    /** Value arc over its track, between the rotary angles. */
    static void drawValueArc (juce::Graphics&, const KnobGeometry&, float lineWidth, juce::Colour track, juce::Colour fill);

    kestrune::Palette palette;

private:
    kestrune::KnobPicture knobPicture;
};
