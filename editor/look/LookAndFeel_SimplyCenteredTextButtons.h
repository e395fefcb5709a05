#pragma once

#include "QuorrelLookAndFeel_V1.h"

namespace kestrune
{
/** The base look with button texts simply centred: no squeezing, no pressed offset. */
class LookAndFeel_SimplyCenteredTextButtons : public QuorrelLookAndFeel_V1
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
} // namespace kestrune
