#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** The caption above a knob: centred, read-only, drawn once into a cached image. */
class NameDisplay : public juce::Label
{
public:
    NameDisplay();
};
} // namespace kestrune
