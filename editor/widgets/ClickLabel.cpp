/*
 * Tints the label while the pointer is over it and calls onClick on a release inside it. Disabled,
 * ctrl-held and right-button events are ignored, and the colour it replaced is saved on the first
 * hover and restored on exit.
 */
#include "ClickLabel.h"

bool ClickLabel::takesPointer (const juce::MouseEvent& e) const
{
    return isEnabled() && ! e.mods.isCtrlDown() && ! e.mods.isRightButtonDown();
}

void ClickLabel::mouseEnter (const juce::MouseEvent& e)
{
    if (! takesPointer (e) || ! getLocalBounds().contains (e.getPosition()) || e.mouseWasDraggedSinceMouseDown())
        return;

    // The colour is saved only when not already hovering, so a repeated enter cannot capture the
    // hover colour as the one to restore.
    if (! showingHover)
        savedTextColour = findColour (juce::Label::textColourId);

    showingHover = true;
    setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
}

void ClickLabel::mouseExit (const juce::MouseEvent& e)
{
    if (! takesPointer (e) || ! showingHover)
        return;

    showingHover = false;
    setColour (juce::Label::textColourId, savedTextColour);
}

void ClickLabel::mouseUp (const juce::MouseEvent& e)
{
    if (takesPointer (e) && getLocalBounds().contains (e.getPosition()) && ! e.mouseWasDraggedSinceMouseDown() && onClick != nullptr)
        onClick();
}
