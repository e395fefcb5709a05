#include "HelpWidget.h"

namespace kestrune
{
HelpWidget::HelpWidget()
    : juce::TextButton ("?")
{
}

void HelpWidget::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::TextButton::buttonColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    g.setColour (findColour (juce::TextButton::textColourOffId).withBrightness (0.98f));
    g.setFont (juce::Font ((float) getHeight()));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace kestrune
