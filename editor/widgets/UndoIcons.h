#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrune
{
/** The undo and redo arrows as filled outlines in a 24 × 24 box (y downwards): a hook-shaped
    stroke 1.5 wide with round ends and joins. Redo is undo mirrored about x = 12. */
juce::Path makeUndoIcon();
juce::Path makeRedoIcon();
} // namespace kestrune
