/*
 * Sets the label to centre its text, squeeze it to no less than 90% of its width, and cache its
 * drawing.
 */
#include "NameDisplay.h"

namespace kestrune
{
NameDisplay::NameDisplay()
    : juce::Label ({}, {})
{
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (0.9f);
    setEditable (false, false, false);
    setBufferedToImage (true);
}
} // namespace kestrune
