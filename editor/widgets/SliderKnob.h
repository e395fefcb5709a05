#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** A knob or slider of the window. Its owner sets style, text box, popup and colours; the
    look-and-feel draws it. */
class SliderKnob : public juce::Slider
{
public:
    using juce::Slider::Slider;
};
} // namespace kestrune
