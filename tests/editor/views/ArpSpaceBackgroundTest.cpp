/*
 * Checks the arpeggiator strip's backdrop. For each scheme and several display scales, the
 * snapshot must match a picture made directly at that pixel size and must nearly cover the strip.
 * The dark picture must be darker on average than the light one, and the component must not take
 * clicks.
 */
#include "editor/views/ArpSpaceBackground.h"
#include "ViewMeasures.h"

#include <gtest/gtest.h>

using kestrune::ArpSpaceBackground;

namespace
{
double meanBrightness (const juce::Image& image)
{
    double sum = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();

    // Averages brightness, from 0 to 1, over every pixel of the image.
    return sum / (image.getWidth() * image.getHeight());
}
} // namespace

TEST (ArpSpaceBackground, ShowsThePictureOfTheChosenSchemeAtTheDisplaysPixelScale)
{
    ArpSpaceBackground backdrop;
    backdrop.setSize (612, 42);

    for (const auto schemeOn : { true, false })
        for (const auto scale : { 1.0f, 2.0f, 2.5f })
        {
            SCOPED_TRACE (juce::String (schemeOn ? "dark " : "light ") + juce::String (scale));
            backdrop.setColourSchemeOn (schemeOn);
            const auto shown = viewMeasure::snapshot (backdrop, scale);

            // Not an upscaled small picture: the same as the picture made at that pixel size.
            const auto made = ArpSpaceBackground::makePicture (schemeOn, shown.getWidth(), shown.getHeight());
            EXPECT_LE (viewMeasure::largestPixelDifference (shown, made), 2);
            // More than 90% of pixels with alpha above 200 means the picture is opaque across
            // nearly all of the strip.
            EXPECT_GT (viewMeasure::inkedShare (shown, 200), 0.9) << "covers the strip";
        }

    // Width 1920 on a 2x display: 612 units become 2923 pixels.
    const auto large = viewMeasure::snapshot (backdrop, 2.0f * 1920.0f / 804.0f);
    // 612 x 2 x 1920 / 804 is about 2922.99, which rounds to 2923 pixels.
    EXPECT_EQ (large.getWidth(), 2923);
    EXPECT_GT (viewMeasure::inkedShare (large, 200), 0.9);
}

TEST (ArpSpaceBackground, DarkSchemePictureIsDarkerThanTheLightOne)
{
    const auto dark = ArpSpaceBackground::makePicture (true, 612, 42);
    const auto light = ArpSpaceBackground::makePicture (false, 612, 42);

    EXPECT_LT (meanBrightness (dark), 0.3);
    EXPECT_GT (meanBrightness (light), 0.7);
}

TEST (ArpSpaceBackground, TakesNoClicks)
{
    ArpSpaceBackground backdrop;
    backdrop.setSize (612, 42);
    EXPECT_FALSE (backdrop.hitTest (300, 20));
}
