/*
 * Paints the button itself: a rounded box with a vertical gradient that brightens when toggled on,
 * pressed or hovered, an icon scaled into a square at its left, and the button text right-aligned
 * after it.
 */
#include "ClickUndo.h"

ClickUndo::ClickUndo (const juce::String& name)
    : juce::TextButton (name)
{
}

void ClickUndo::setIcon (const juce::Path& newIcon)
{
    icon = newIcon;
    repaint();
}

void ClickUndo::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    // Toggle state and press share the strongest brightening, 0.4, and hover alone gets 0.15, so a
    // toggled-on button shows no extra change on hover.
    const auto lit = getToggleState() || shouldDrawButtonAsDown;
    auto base = findColour (juce::TextButton::buttonColourId);

    if (lit)
        base = base.brighter (0.4f);
    else if (shouldDrawButtonAsHighlighted)
        base = base.brighter (0.15f);

    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.2f), area.getY(), base.darker (0.2f), area.getBottom()));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, 3.0f, 0.8f);

    // One ink for both states: the lit background is only a little brighter than the unlit one.
    const auto textColour = findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f);

    // The icon fits a square one pixel in from the top and left, its side the height less two. A
    // 20-pixel button gives an 18-pixel icon, and a button two pixels high or less draws none.
    const auto iconSide = (float) juce::jmax (0, getHeight() - 2);
    if (! icon.isEmpty() && iconSide > 0.0f)
    {
        g.setColour (textColour);
        g.fillPath (icon, icon.getTransformToScaleToFit ({ 1.0f, 1.0f, iconSide, iconSide }, true));
    }

    if (getButtonText().isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (juce::Font ((float) getHeight() * 0.7f));
        // The text starts after a square as wide as the button is high, the space the icon
        // occupies.
        const auto textArea = getLocalBounds().withTrimmedLeft (getHeight()).reduced (2, 0);
        g.drawText (getButtonText(), textArea, juce::Justification::centredRight, true);
    }
}
