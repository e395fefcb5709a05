/*
 * Checks the top-area backdrop widget. A repaint counter shows that it repaints only when the
 * scheme flag really changes. A snapshot shows that caption ink sits in narrow upright strips at
 * the left edge of each quarter of its 804-pixel width.
 */
#include "editor/RepaintCounter.h"
#include "editor/look/Palette.h"
#include "editor/widgets/TopSpaceBackground.h"

#include <gtest/gtest.h>

namespace
{
TEST (TopSpaceBackground, RepaintsOnlyWhenTheSchemeChanges)
{
    kestrune::TopSpaceBackground backdrop;
    backdrop.setBounds (0, 0, 804, 148);
    auto& repaints = RepaintCounter::attachTo (backdrop);

    backdrop.setSchemeOn (true);
    // The test expects the backdrop to start with the scheme on, so setting it on again costs no
    // repaint.
    EXPECT_EQ (repaints.take(), 0);

    for (const auto on : { false, false, true })
        backdrop.setSchemeOn (on);
    // Of false, false, true, only the first false and the final true change the scheme; the
    // repeated false does not, which gives two repaints.
    EXPECT_EQ (repaints.take(), 2);
}

TEST (TopSpaceBackground, CaptionsReadUpwardsAtTheLeftOfEachQuarter)
{
    kestrune::TopSpaceBackground backdrop;
    backdrop.setBounds (0, 0, 804, 148);
    const auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds());

    // Caption ink (the palette's light text) stands in a tall, narrow strip at x = 0, 201, 402, 603.
    const auto text = kestrune::Palette::forScheme (true)[kestrune::Palette::defaultText];
    // 804 / 4 = 201, so each quarter starts at a multiple of 201.
    for (const auto left : { 0, 201, 402, 603 })
    {
        int inkInStrip = 0, inkBeside = 0;
        // Ink counts as pixels brighter than 80% of the text colour's brightness; it must fill the
        // first 16 columns and be absent from the 24 beside them.
        for (int y = 50; y < 148; ++y)
            for (int x = left; x < left + 40; ++x)
                if (image.getPixelAt (x, y).getBrightness() > text.getBrightness() * 0.8f)
                    ++(x < left + 16 ? inkInStrip : inkBeside);

        EXPECT_GT (inkInStrip, 40) << left;
        EXPECT_EQ (inkBeside, 0) << left;
    }
}
} // namespace
