#include "ClickToggle.h"

namespace kestrune
{
ClickToggle::ClickToggle (const juce::String& name)
    : juce::TextButton (name)
{
    setClickingTogglesState (true);
    setComponentEffect (&glow);
    // The glow reaches past the button's bounds.
    setPaintingIsUnclipped (true);
}

ClickToggle::~ClickToggle()
{
    setComponentEffect (nullptr);
}
} // namespace kestrune
