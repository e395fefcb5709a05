#pragma once

#include "editor/look/DisplayTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** The backdrop of the window's upper area: a shaped panel across the width and four
    section captions reading upwards at the left of each quarter. */
class TopSpaceBackground : public juce::Component
{
public:
    TopSpaceBackground();

    /** The colour scheme the backdrop is drawn for; repaints when it changes. */
    void setSchemeOn (bool on);

    void paint (juce::Graphics&) override;

private:
    void drawCaption (juce::Graphics&, float x, float y, const juce::String& text);

    DisplayTypeface displayTypeface;
    bool schemeOn = true;
};
} // namespace kestrune
