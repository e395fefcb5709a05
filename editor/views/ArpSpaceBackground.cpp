/*
 * Paints a backdrop strip that takes no clicks: a vertical gradient in a rounded box, a fixed
 * scatter of faint stars and a row of stepped bars joined by a trace, in a dark or light colour
 * set chosen by schemeOn. The drawing is made once into an image at the display's pixel size,
 * always laid out at a 42-unit height, and paint only scales that image onto the component. One
 * image is kept per scheme and is remade when its pixel size no longer matches.
 */
#include "ArpSpaceBackground.h"

namespace kestrune
{
namespace
{
// The strip's colours are fixed here, one set per scheme, rather than taken from the Palette.
struct BackdropColours
{
    juce::Colour top, bottom, outline, stars, stepLow, stepHigh, trace;
};

BackdropColours coloursFor (bool darkScheme)
{
    // The dark set goes with the on scheme in paint.
    if (darkScheme)
        return { juce::Colour (0xff1d2233), juce::Colour (0xff0f121b), juce::Colour (0x38ffffff),
                 juce::Colour (0xffd8e4ff), juce::Colour (0xff2f6fb8), juce::Colour (0xff8f7cff),
                 juce::Colour (0x9942a2ff) };

    return { juce::Colour (0xffe9e7fa), juce::Colour (0xffc8c4ef), juce::Colour (0x40000000),
             juce::Colour (0xff4a4690), juce::Colour (0xff8a86e0), juce::Colour (0xff4b3fb0),
             juce::Colour (0x994b3fb0) };
}

// An up-and-down run of steps, as the arpeggiator plays a held chord.
constexpr std::array<float, 10> stepHeights { 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.5f, 0.75f, 1.0f };

// The steps fill the strip's left end, where no control sits.
constexpr float stepsStart = 0.02f;
constexpr float stepsEnd = 0.185f;

void drawStars (juce::Graphics& g, juce::Colour colour, float width, float height)
{
    // Fixed seed: the same sky at every size and every start.
    juce::Random random (20261213);

    // 90 stars within the middle 80% of the height; multiplying two random values skews radii
    // towards small.
    for (int star = 0; star < 90; ++star)
    {
        const auto x = random.nextFloat() * width;
        const auto y = (0.1f + 0.8f * random.nextFloat()) * height;
        // At height 42 the radius runs from 0.25 to 0.8 units.
        const auto radius = (0.25f + 0.55f * random.nextFloat() * random.nextFloat()) * height / 42.0f;
        const auto alpha = 0.08f + 0.3f * random.nextFloat();

        g.setColour (colour.withAlpha (alpha));
        g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
    }
}

void drawSteps (juce::Graphics& g, const BackdropColours& colours, float width, float height)
{
    const auto left = stepsStart * width;
    // Ten equal slots across 2%..18.5% of the width: at width 400 each slot is 6.6 units.
    const auto slot = (stepsEnd - stepsStart) * width / static_cast<float> (stepHeights.size());
    // The floor is at 80% of the height; a full step rises 60% of the height above it, to 20% from
    // the top.
    const auto floor = 0.8f * height;
    const auto tallest = 0.6f * height;

    juce::Path trace;

    for (size_t step = 0; step < stepHeights.size(); ++step)
    {
        const auto x = left + slot * static_cast<float> (step);
        const auto top = floor - tallest * stepHeights[step];
        // Each bar takes the middle 64% of its slot.
        const juce::Rectangle<float> bar (x + 0.18f * slot, top, 0.64f * slot, floor - top);

        // The gradient spans the tallest step's range, so shorter bars show only its lower,
        // fainter part.
        g.setGradientFill (juce::ColourGradient (colours.stepHigh.withAlpha (0.8f), 0.0f, floor - tallest,
                                                 colours.stepLow.withAlpha (0.35f), 0.0f, floor, false));
        g.fillRoundedRectangle (bar, 0.12f * slot);

        // The trace's points sit a little above each bar's top.
        const auto peak = juce::Point<float> (bar.getCentreX(), top - 0.06f * height);

        if (step == 0)
            trace.startNewSubPath (peak);
        else
            trace.lineTo (peak);
    }

    g.setColour (colours.trace);
    g.strokePath (trace, juce::PathStrokeType (0.035f * height, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The floor the steps stand on, fading out to the right across the strip.
    g.setGradientFill (juce::ColourGradient (colours.trace, left, floor, colours.trace.withAlpha (0.0f), width, floor, false));
    // The floor line starts just below the floor and ends as far from the right edge as it starts
    // from the left.
    g.fillRect (left, floor + 0.02f * height, width - 2.0f * left, 0.025f * height);
}
} // namespace

ArpSpaceBackground::ArpSpaceBackground()
{
    // Clicks pass through to the controls over it.
    setInterceptsMouseClicks (false, false);
}

void ArpSpaceBackground::drawBackdrop (juce::Graphics& g, bool darkScheme, float width, float height)
{
    const auto colours = coloursFor (darkScheme);
    const auto area = juce::Rectangle<float> (width, height);
    // Corner radius is 22% of the height.
    const auto corner = 0.22f * height;

    g.setGradientFill (juce::ColourGradient (colours.top, 0.0f, 0.0f, colours.bottom, 0.0f, height, false));
    g.fillRoundedRectangle (area, corner);

    // Order matters: stars over the gradient, steps over the stars, outline last.
    drawStars (g, colours.stars, width, height);
    drawSteps (g, colours, width, height);

    g.setColour (colours.outline);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

juce::Image ArpSpaceBackground::makePicture (bool darkScheme, int pixelWidth, int pixelHeight)
{
    // At least 1x1 so a zero size still makes an image; cleared to transparent so the rounded
    // corners show through.
    juce::Image picture (juce::Image::ARGB, juce::jmax (1, pixelWidth), juce::jmax (1, pixelHeight), true);
    juce::Graphics g (picture);

    // Drawn at a 42-unit height whatever the pixel size, so its proportions never change.
    const auto scale = static_cast<float> (picture.getHeight()) / 42.0f;
    g.addTransform (juce::AffineTransform::scale (scale));
    drawBackdrop (g, darkScheme, static_cast<float> (picture.getWidth()) / scale, 42.0f);
    return picture;
}

void ArpSpaceBackground::paint (juce::Graphics& g)
{
    // An empty component has nothing to show.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Sizing in physical pixels keeps the picture sharp on scaled displays.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = juce::roundToInt (static_cast<float> (getWidth()) * pixelScale);
    const auto pixelHeight = juce::roundToInt (static_cast<float> (getHeight()) * pixelScale);
    // Index 1 holds the on (dark) picture and 0 the off one, so switching back reuses a cached
    // picture.
    auto& picture = pictures[schemeOn ? 1 : 0];

    // Made again only when the size on the display changed.
    if (! picture.isValid() || picture.getWidth() != pixelWidth || picture.getHeight() != pixelHeight)
        picture = makePicture (schemeOn, pixelWidth, pixelHeight);

    if (picture.isValid())
        g.drawImageTransformed (picture, juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (picture.getWidth()),
                                                                       static_cast<float> (getHeight()) / static_cast<float> (picture.getHeight())));
}
} // namespace kestrune
