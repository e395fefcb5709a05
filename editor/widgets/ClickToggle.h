#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** A text button that toggles on each click, with a faint blue glow around it. */
class ClickToggle : public juce::TextButton
{
public:
    explicit ClickToggle (const juce::String& name = {});
    ~ClickToggle() override;

private:
    juce::GlowEffect glow;
};
} // namespace kestrune
