/*
 * Computes the accessibility-guideline contrast ratio from relative luminance. It also searches
 * for a text colour that reaches a required ratio against one or two background colours, falling
 * back to white or black.
 */
#include "Contrast.h"

namespace kestrune::contrast
{
namespace
{
// Each sRGB channel is linearised, using a straight segment up to 0.04045 and a 2.4 power curve
// above it. The channels are then weighted 0.2126, 0.7152 and 0.0722, so white gives 1 and black
// gives 0.
double luminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 value)
    {
        const auto v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}
} // namespace

double ratio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a);
    const auto lb = luminance (b);
    // The argument order does not matter. White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

juce::Colour readableOn (juce::Colour background, juce::Colour wanted, double minimumRatio)
{
    // A single background is treated as a gradient whose two ends are the same colour.
    return readableOn (background, background, wanted, minimumRatio);
}

juce::Colour readableOn (juce::Colour from, juce::Colour to, juce::Colour wanted, double minimumRatio)
{
    const auto opaque = wanted.withAlpha (1.0f);
    const auto reads = [&] (juce::Colour candidate)
    { return ratio (candidate, from) >= minimumRatio && ratio (candidate, to) >= minimumRatio; };

    // Towards white and towards black in small steps; the first to read wins.
    for (int step = 0; step <= 50; ++step)
        for (const auto end : { juce::Colours::white, juce::Colours::black })
            if (const auto candidate = opaque.interpolatedWith (end, (float) step / 50.0f); reads (candidate))
                return candidate;

    // Reached only when no blend of the colour reads on both ends. It returns whichever of white
    // or black has the better worst-case ratio against the two ends, even if that ratio is below
    // the minimum.
    return std::min (ratio (juce::Colours::white, from), ratio (juce::Colours::white, to))
                   > std::min (ratio (juce::Colours::black, from), ratio (juce::Colours::black, to))
               ? juce::Colours::white
               : juce::Colours::black;
}
} // namespace kestrune::contrast
