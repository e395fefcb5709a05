/*
 * Draws a toggle with a blurred, tinted copy of itself behind it, and reuses the last blur while
 * the button image handed in is unchanged. applyEffect checks the clip first, then compares the
 * image with its stored copy; only on a mismatch does it blur again and rebuild the glow and the
 * glow-plus-button composite, which are kept for later paints.
 */
#include "ToggleGlow.h"

#include <cstring>

namespace kestrune
{
ToggleGlow::ToggleGlow (float glowRadius, juce::Colour glowColour)
    : radius (glowRadius), colour (glowColour)
{
}

bool ToggleGlow::looksAsLastTime (const juce::Image& button, float scaleFactor) const
{
    // A different scale, size or pixel format counts as a change without reading any pixels; an
    // invalid lastButton means nothing is stored yet.
    if (! lastButton.isValid() || scaleFactor != lastScale || button.getBounds() != lastButton.getBounds()
        || button.getFormat() != lastButton.getFormat())
        return false;

    const juce::Image::BitmapData now (button, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData before (lastButton, juce::Image::BitmapData::readOnly);
    // Only width × pixel stride bytes of each row are compared, so any padding at the end of a
    // line is never read.
    const auto rowBytes = static_cast<size_t> (now.width * now.pixelStride);
    for (int y = 0; y < now.height; ++y)
        if (std::memcmp (now.getLinePointer (y), before.getLinePointer (y), rowBytes) != 0)
            return false;
    return true;
}

void ToggleGlow::applyEffect (juce::Image& button, juce::Graphics& g, float scaleFactor, float alpha)
{
    if (! g.clipRegionIntersects (button.getBounds()))
        return;

    if (! looksAsLastTime (button, scaleFactor))
    {
        juce::Image glow (button.getFormat(), button.getWidth(), button.getHeight(), true);
        // The kernel grows with scale: radius 4 at scale 2 gives a kernel of size 16.
        juce::ImageConvolutionKernel blur (juce::roundToInt (radius * scaleFactor * 2.0f));
        blur.createGaussianBlur (radius);
        blur.rescaleAllValues (radius);
        blur.applyToImage (glow, button, button.getBounds());

        // Glow and button drawn once into one picture: drawing a picture's alpha as a mask
        // costs far more per paint than drawing a picture.
        juce::Image composite (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        {
            juce::Graphics layers (composite);
            layers.setColour (colour);
            layers.drawImageAt (glow, 0, 0, true);
            layers.setOpacity (1.0f);
            layers.drawImageAt (button, 0, 0, false);
        }

        // A deep copy, because images share their pixels on assignment and the next comparison
        // needs the pixels as they were.
        lastButton = button.createCopy();
        lastGlow = glow;
        lastComposite = composite;
        lastScale = scaleFactor;
        ++blurs;
    }

    // Alpha of 1 or more uses the stored composite in one draw.
    if (alpha >= 1.0f)
    {
        g.drawImageAt (lastComposite, 0, 0, false);
        return;
    }

    // A faded button fades its glow and itself separately.
    g.setColour (colour.withMultipliedAlpha (alpha));
    g.drawImageAt (lastGlow, 0, 0, true);
    g.setOpacity (alpha);
    g.drawImageAt (button, 0, 0, false);
}
} // namespace kestrune
