#include "PresetsPalette.h"

#include "editor/look/Contrast.h"

namespace kestrune
{
void updatePresetsPalette (juce::LookAndFeel& look)
{
    // The browser's background sets itself off from the window's, away from the text colour:
    // darker under light text, lighter under dark text, so that its texts read on it.
    const auto window = look.findColour (juce::ResizableWindow::backgroundColourId);
    const auto text = look.findColour (juce::ListBox::textColourId);
    const auto background = text.getPerceivedBrightness() > window.getPerceivedBrightness() ? window.darker (0.1f) : window.brighter (0.1f);
    const auto heading = background.withMultipliedBrightness (1.2f);

    const auto set = [&look] (int id, juce::Colour colour)
    {
        // Setting an unchanged colour would still make every listening component repaint.
        if (! look.isColourSpecified (id) || look.findColour (id) != colour)
            look.setColour (id, colour);
    };

    set (presetsBackgroundColourId, background);
    set (presetsTitleBarColourId, background.darker (0.5f));
    set (filterHeadingBackgroundColourId, heading);
    set (selectedRowColourId, background.contrasting (juce::Colour (0xff4444ff), 0.05f).withMultipliedSaturation (9.5f).withAlpha (static_cast<juce::uint8> (0x4c)));
    set (oddRowColourId, background.withMultipliedLightness (1.2f));
    set (cellTextColourId, contrast::readableOn (background, text));
    set (filterHeadingTextColourId, contrast::readableOn (heading, text));
    set (filterItemTextColourId, contrast::readableOn (background, text));
    // Pending edits in their own orange, light or dark as it must be to read.
    set (editedTextColourId, contrast::readableOn (background, juce::Colour (0xff884400)));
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
