#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrune
{
/** The wide picture at the left of the bottom bar: the instrument's wave sign and its name in
    drawn letters, on a transparent ground. Drawn in code at the requested pixel size (the bar
    keeps its aspect, about 4.85 : 1), so it is sharp at any size it is made for. */
juce::Image makeBarPicture (int pixelWidth = 3084, int pixelHeight = 636);
} // namespace kestrune
