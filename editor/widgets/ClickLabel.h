#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label that acts as a link: red while hovered, calls back when clicked. */
class ClickLabel : public juce::Label
{
public:
    using juce::Label::Label;

    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    /** Enabled (with its parents), no control key and no right button held. */
    bool takesPointer (const juce::MouseEvent&) const;

    juce::Colour savedTextColour;
    bool showingHover = false;
};
