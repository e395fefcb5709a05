#pragma once

#include "ToggleGlow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** A text button that toggles on each click, with a faint blue glow around it. */
class ClickToggle : public juce::TextButton
{
public:
    explicit ClickToggle (const juce::String& name = {});
    ~ClickToggle() override;

    const ToggleGlow& getGlow() const noexcept { return glow; }

private:
    ToggleGlow glow { 6.0f, juce::Colour (0x552222ff) };
};
} // namespace kestrune
