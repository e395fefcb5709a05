#pragma once

#include <juce_core/juce_core.h>

/** Length of division index 0..9 ("1/32" .. "1/4") as a fraction of a whole note.
    The index is truncated; any other index gives a label of one space and a length of 1. */
double tempoDivision (float index, juce::String& label);

/** The same length without the label, for the audio thread (nothing is allocated). */
double tempoDivisionLength (float index) noexcept;
