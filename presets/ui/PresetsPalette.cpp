#include "PresetsPalette.h"

namespace kestrune
{
void updatePresetsPalette (juce::LookAndFeel& look)
{
    const auto background = look.findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f);
    const auto text = look.findColour (juce::ListBox::textColourId);

    const auto set = [&look] (int id, juce::Colour colour)
    {
        // Setting an unchanged colour would still make every listening component repaint.
        if (! look.isColourSpecified (id) || look.findColour (id) != colour)
            look.setColour (id, colour);
    };

    set (presetsBackgroundColourId, background);
    set (presetsTitleBarColourId, background.darker (0.5f));
    set (filterHeadingBackgroundColourId, background.withMultipliedBrightness (1.2f));
    set (selectedRowColourId, background.contrasting (juce::Colour (0xff4444ff), 0.05f).withMultipliedSaturation (9.5f).withAlpha (static_cast<juce::uint8> (0x4c)));
    set (oddRowColourId, background.withMultipliedLightness (1.2f));
    set (cellTextColourId, text);
    set (filterHeadingTextColourId, text.withAlpha (static_cast<juce::uint8> (0xb2)));
    set (filterItemTextColourId, text);
    set (editedTextColourId, background.contrasting (juce::Colour (0xff884400), 0.05f));
    set (warningBackgroundColourId, text.contrasting (juce::Colour (0xff550000), 0.5f));
}

void togglePanel (juce::Component& panel, int fadeMilliseconds)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (panel.isVisible())
    {
        if (fadeMilliseconds > 0 && panel.isShowing())
            animator.fadeOut (&panel, fadeMilliseconds);

        panel.setVisible (false);
        panel.setAlwaysOnTop (false);
        return;
    }

    animator.fadeIn (&panel, fadeMilliseconds);
    panel.setAlwaysOnTop (true);
    panel.toFront (false);

    if (panel.isShowing())
        panel.grabKeyboardFocus();

    panel.repaint();
}
} // namespace kestrune
