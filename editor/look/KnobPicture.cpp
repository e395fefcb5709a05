/*
 * Caches square knob images keyed by pixel size and renders any missing size from the vector
 * drawing. draw converts the target area to physical pixels, fetches or renders the image at that
 * size, and stretches it over the area. Each image therefore maps about one-to-one onto device
 * pixels.
 */
#include "KnobPicture.h"

namespace kestrune
{
const juce::Image& KnobPicture::at (int pixels)
{
    // Sizes are held to 1..2048 so each allocation stays bounded. For example, a 5000-pixel
    // request shares the 2048 image.
    pixels = juce::jlimit (1, 2048, pixels);

    if (auto found = cache.find (pixels); found != cache.end())
        return found->second;

    // Once 32 sizes are held, the whole cache is dropped rather than one entry evicted, which
    // bounds memory while the window is resized through many sizes. A reference returned earlier
    // lasts only until a call that clears the cache.
    if (cache.size() >= maxCachedSizes)
        cache.clear();

    // The image is cleared to transparent, so the corners outside the round knob stay see-through.
    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    {
        // The Graphics is scoped so that all drawing into the image is finished before the image
        // is moved into the cache.
        juce::Graphics g (image);
        drawVector (g, (float) pixels);
    }
    return cache.emplace (pixels, std::move (image)).first->second;
}

void KnobPicture::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    // On a display with a pixel scale of 2, a 40-unit area becomes 80 pixels. Below one pixel,
    // nothing is drawn.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = juce::roundToInt (area.getWidth() * scale);

    if (pixels < 1)
        return;

    g.drawImage (at (pixels), area, juce::RectanglePlacement::stretchToFit);
}

void KnobPicture::drawVector (juce::Graphics& g, float size)
{
    // All geometry is given in the 480-unit design square and multiplied by unit. At size 96, unit
    // is 0.2, so the 238-unit shadow radius becomes 47.6 pixels.
    const auto unit = size / designSize;
    const auto centre = size * 0.5f;
    auto circle = [&] (float radius) { return juce::Rectangle<float> (radius * 2.0f * unit, radius * 2.0f * unit).withCentre ({ centre, centre }); };

    // Soft shadow under the knob.
    juce::ColourGradient shadow (juce::Colour (0x70000000), centre, centre + 12.0f * unit,
                                 juce::Colour (0x00000000), centre, centre + 240.0f * unit, true);
    g.setGradientFill (shadow);
    // The shadow is shifted 10 units down so it shows below the knob rather than evenly around it.
    g.fillEllipse (circle (238.0f).translated (0.0f, 10.0f * unit));

    // Knurled rim: 48 ridges around the edge.
    juce::Path ridges;
    constexpr int ridgeCount = 48;
    for (int i = 0; i < ridgeCount; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) ridgeCount;
        juce::Path ridge;
        // Each ridge is built pointing straight up from the origin, spanning radii 192 to 222. It
        // is then rotated by its angle and moved to the centre.
        ridge.addRoundedRectangle (-7.0f * unit, -222.0f * unit, 14.0f * unit, 30.0f * unit, 5.0f * unit);
        ridges.addPath (ridge, juce::AffineTransform::rotation (angle).translated (centre, centre));
    }
    g.setColour (juce::Colour (0xff1c1c20));
    // The dark disc of radius 206 reaches past the ridges' inner ends at 192, filling the gaps
    // between them so the rim reads as solid.
    g.fillEllipse (circle (206.0f));
    g.setColour (juce::Colour (0xff2a2a30));
    g.fillPath (ridges);

    // Body: brushed metal lit from the upper left.
    juce::ColourGradient body (juce::Colour (0xffe2e2e6), centre - 120.0f * unit, centre - 150.0f * unit,
                               juce::Colour (0xff55565c), centre + 130.0f * unit, centre + 170.0f * unit, false);
    body.addColour (0.45, juce::Colour (0xffa8a9b0));
    g.setGradientFill (body);
    g.fillEllipse (circle (190.0f));

    g.setColour (juce::Colour (0x80000000));
    g.drawEllipse (circle (190.0f), 3.0f * unit);

    // Cap: a slightly dished top with a bright rim.
    juce::ColourGradient cap (juce::Colour (0xff7a7b82), centre - 100.0f * unit, centre - 110.0f * unit,
                              juce::Colour (0xffd4d5da), centre + 110.0f * unit, centre + 120.0f * unit, false);
    g.setGradientFill (cap);
    g.fillEllipse (circle (150.0f));

    // Concentric turning marks.
    for (float radius = 30.0f; radius < 150.0f; radius += 12.0f)
    {
        // Rings run from 30 to 138 in steps of 12. Those below radius 90 are faintly light and the
        // outer ones faintly dark.
        g.setColour (juce::Colour (radius < 90.0f ? 0x10ffffff : 0x0c000000));
        g.drawEllipse (circle (radius), 2.0f * unit);
    }

    // The gloss fades to transparent at the centre, so it lights only the upper-left part of the
    // cap.
    juce::ColourGradient gloss (juce::Colour (0x70ffffff), centre - 60.0f * unit, centre - 150.0f * unit,
                                juce::Colour (0x00ffffff), centre, centre, false);
    g.setGradientFill (gloss);
    g.fillEllipse (circle (148.0f));
}
} // namespace kestrune
