#pragma once

#include "KnobPicture.h"
#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

protected:
    /** The colour of a button's text in its present state. */
    static juce::Colour buttonTextColour (const juce::TextButton&);

    /** The square a rotary knob occupies inside its slider area. */
    static juce::Rectangle<float> knobSquare (int x, int y, int width, int height);

    /** Value arc over its track, between the rotary angles. */
    static void drawValueArc (juce::Graphics&, juce::Rectangle<float> square, float lineWidth, float startAngle,
                              float valueAngle, float endAngle, juce::Colour track, juce::Colour fill);

    kestrune::Palette palette;

private:
    kestrune::KnobPicture knobPicture;
};
