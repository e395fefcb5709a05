/*
 * Checks that the knob picture is rendered at the display's pixel scale instead of being made once
 * and stretched. The vector drawing at the full pixel size serves as the reference. The picture
 * drawn through a 4x transform must match it closely, while its unit-scale image stretched to the
 * same size must differ clearly.
 */
#include "editor/look/KnobPicture.h"

#include <gtest/gtest.h>

namespace
{
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    double total = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            total += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }
    // Averages over all four channels of every pixel, giving 0 to 255; only a's size is read, so
    // both images must share it.
    return total / (4.0 * a.getWidth() * a.getHeight());
}

TEST (KnobPicture, IsDrawnAtTheDisplaysPixelScale)
{
    constexpr int scale = 4;
    constexpr float knob = 40.0f;
    // 40 units at scale 4 give a 160 x 160 image.
    constexpr int pixels = (int) knob * scale;

    juce::Image reference (juce::Image::ARGB, pixels, pixels, true);
    {
        juce::Graphics g (reference);
        kestrune::KnobPicture::drawVector (g, (float) pixels);
    }

    // A 40-unit knob on a window scaled four times over.
    kestrune::KnobPicture picture;
    juce::Image drawn (juce::Image::ARGB, pixels, pixels, true);
    {
        juce::Graphics g (drawn);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        picture.draw (g, { knob, knob });
    }

    // What a picture made once at unit scale would look like there.
    juce::Image blurred (juce::Image::ARGB, pixels, pixels, true);
    {
        juce::Graphics g (blurred);
        g.drawImage (picture.at ((int) knob), juce::Rectangle<float> ((float) pixels, (float) pixels));
    }

    const auto sharpError = meanDifference (drawn, reference);
    const auto softError = meanDifference (blurred, reference);
    EXPECT_LT (sharpError, 0.5);
    // The blur must cost clearly more than the sharp drawing, e.g. with sharpError 0.1 the soft
    // error must exceed 0.9.
    EXPECT_GT (softError, 4.0 * sharpError + 0.5);
}
} // namespace
