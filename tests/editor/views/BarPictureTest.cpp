/*
 * Checks the bar picture at several sizes. It must have exactly the requested dimensions, an alpha
 * channel and clear corners. Its ink must span nearly the full width while covering 10% to 50% of
 * the pixels. When the height is doubled, the ink keeps its size and is centred vertically.
 */
#include "editor/views/BarPicture.h"
#include "ViewMeasures.h"

#include <gtest/gtest.h>

TEST (BarPicture, IsMadeAtTheRequestedSizeOnAClearGround)
{
    for (const auto& size : { juce::Point<int> (3084, 636), juce::Point<int> (617, 127), juce::Point<int> (78, 16) })
    {
        SCOPED_TRACE (size.toString());
        const auto picture = kestrune::makeBarPicture (size.x, size.y);

        ASSERT_EQ (picture.getWidth(), size.x);
        ASSERT_EQ (picture.getHeight(), size.y);
        EXPECT_TRUE (picture.hasAlphaChannel());
        EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (picture.getPixelAt (size.x - 1, size.y - 1).getAlpha(), 0);

        // Ink from the sign at the left to the last letter at the right, neither a blot nor empty.
        const auto ink = viewMeasure::inkBounds (picture, 64);
        // For 617 wide, ink must start before x 31 (617 / 20 + 1) and end after 586 (617 * 19 /
        // 20).
        EXPECT_LT (ink.getX(), size.x / 20 + 1);
        EXPECT_GT (ink.getRight(), size.x * 19 / 20);
        const auto share = viewMeasure::inkedShare (picture, 64);
        EXPECT_GT (share, 0.1);
        EXPECT_LT (share, 0.5);
    }
}

TEST (BarPicture, KeepsItsProportionsForAnotherAspect)
{
    const auto wide = kestrune::makeBarPicture (617, 127);
    const auto tall = kestrune::makeBarPicture (617, 254);

    const auto wideInk = viewMeasure::inkBounds (wide, 64);
    const auto tallInk = viewMeasure::inkBounds (tall, 64);

    EXPECT_NEAR (tallInk.getWidth(), wideInk.getWidth(), 2);
    EXPECT_NEAR (tallInk.getHeight(), wideInk.getHeight(), 2);
    // In the 254-high picture the ink centres at 127, so the extra height becomes margin above and
    // below rather than stretching the drawing.
    EXPECT_NEAR (tallInk.getCentreY(), 127, 2);
}
