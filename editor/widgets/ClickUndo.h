#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button with an icon at its left (the toolbar's undo and redo). */
class ClickUndo : public juce::TextButton
{
public:
    explicit ClickUndo (const juce::String& name = {});

    void setIcon (const juce::Path& newIcon);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Path icon;
};
