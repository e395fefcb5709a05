#include "ClickToggle.h"

namespace kestrune
{
ClickToggle::ClickToggle (const juce::String& name)
    : juce::TextButton (name)
{
    setClickingTogglesState (true);
    glow.setGlowProperties (6.0f, juce::Colour (0x552222ff));
    setComponentEffect (&glow);
    // The glow reaches past the button's bounds.
    setPaintingIsUnclipped (true);
}

ClickToggle::~ClickToggle()
{
    setComponentEffect (nullptr);
}
} // namespace kestrune
