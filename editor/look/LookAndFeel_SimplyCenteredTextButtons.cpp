/*
 * Draws a text button's caption in the base look's font and colour, centred on the whole button,
 * with an ellipsis when too long.
 */
#include "LookAndFeel_SimplyCenteredTextButtons.h"

namespace kestrune
{
void LookAndFeel_SimplyCenteredTextButtons::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (buttonTextColour (button));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace kestrune
