#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** A small "?" that only carries a tooltip. */
class HelpWidget : public juce::TextButton
{
public:
    HelpWidget();

    void paint (juce::Graphics&) override;
};
} // namespace kestrune
