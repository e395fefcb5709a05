#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune
{
/** A knob or slider of the window. Its owner sets style, text box, popup and colours; the
    look-and-feel draws it. With shift held, dragging, the wheel and the arrow keys move it ten
    times more finely; a right-click or a ctrl-click asks its owner for its menu. Every arrow
    key press is one change the host and the undo history hear of. */
class SliderKnob : public juce::Slider
{
public:
    using juce::Slider::Slider;

    /** How much of a move counts while shift is held. */
    static constexpr float fineFactor = 0.1f;

    /** Called for a right-click or a ctrl-click, which then moves nothing. */
    std::function<void()> onMenuRequest;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    // The pointer the slider follows: it moves a tenth as far as the real one while shift is held.
    juce::Point<float> lastPointer, followedPointer;
    bool menuClick = false;
};
} // namespace kestrune
