#include "HelpWidget.h"

#include "editor/look/Contrast.h"

namespace kestrune
{
HelpWidget::HelpWidget()
    : juce::TextButton ("?")
{
}

void HelpWidget::paint (juce::Graphics& g)
{
    const auto fill = findColour (juce::TextButton::buttonColourId);
    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    // The text colour near full brightness, as far from that as it must be to read on the fill.
    const auto under = findColour (juce::ResizableWindow::backgroundColourId).overlaidWith (fill);
    g.setColour (contrast::readableOn (under, findColour (juce::TextButton::textColourOffId).withBrightness (0.98f)));
    g.setFont (juce::Font ((float) getHeight()));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace kestrune
