#pragma once

#include <juce_graphics/juce_graphics.h>

/** Legibility of text colours: the contrast ratio of the web's accessibility guidelines, and a
    colour moved just far enough to reach one. */
namespace kestrune::contrast
{
/** Ratio of the lighter colour's relative luminance plus 0.05 to the darker's, 1 to 21. */
double ratio (juce::Colour a, juce::Colour b);

/** Text below 18 pixels needs 4.5:1 against its background to be read; larger text 3:1. */
inline constexpr double forText = 4.5;

/** The wanted colour (taken opaque) where it stands out from the background by the ratio,
    otherwise the nearest lighter or darker one that does. */
juce::Colour readableOn (juce::Colour background, juce::Colour wanted, double minimumRatio = forText);

/** The same on a background that runs from one colour to another (a gradient). */
juce::Colour readableOn (juce::Colour from, juce::Colour to, juce::Colour wanted, double minimumRatio = forText);
} // namespace kestrune::contrast
