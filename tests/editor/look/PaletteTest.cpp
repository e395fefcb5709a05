/*
 * Checks the colour palette for both scheme settings and how the set of looks applies it. A
 * palette holds twenty colours in two sets of ten. With the scheme on, both sets are identical;
 * with it off, the first set is derived from the second. The other tests check that every look in
 * the set maps the framework's colour ids to the palette's named entries, and that applying a
 * scheme swaps both the palette and the look that draws rotary knobs. The last test checks which
 * parameters' knobs get a background colour of their own.
 */
#include "editor/look/LookAndFeelSet.h"
#include "common/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
using kestrune::Palette;

// Allows each channel to be off by one, because the derived set is computed rather than written
// out and may round either way.
void expectNear (juce::Colour actual, juce::uint32 expected, const std::string& where)
{
    const auto want = juce::Colour (expected);
    EXPECT_NEAR (actual.getAlpha(), want.getAlpha(), 1) << where;
    EXPECT_NEAR (actual.getRed(), want.getRed(), 1) << where;
    EXPECT_NEAR (actual.getGreen(), want.getGreen(), 1) << where;
    EXPECT_NEAR (actual.getBlue(), want.getBlue(), 1) << where;
}

TEST (Palette, SchemeOnUsesTheSameColoursInBothSets)
{
    const juce::uint32 expected[] = { 0xff323232, 0x55111100, 0xff323e44, 0xff111111, 0xffcccccc,
                                      0xff42a2ff, 0xffffffff, 0xff363b61, 0xffffffff, 0xffcccbab };
    const auto palette = Palette::forScheme (true);

    for (int i = 0; i < 10; ++i)
    {
        // Entry i and entry i + 10 must both hold the same listed value, so the two sets match in
        // order.
        EXPECT_EQ (palette[i].getARGB(), expected[i]) << i;
        EXPECT_EQ (palette[i + 10].getARGB(), expected[i]) << i + 10;
    }
}

TEST (Palette, SchemeOffDerivesTheFirstSetAtHalfBrightnessButForLitFillsAndLightTexts)
{
    // Second set, and the first set worked out by hand from hue/saturation/brightness; the lit
    // fill and the two texts on dark fills are taken whole.
    const juce::uint32 second[] = { 0xffeeeeff, 0xaaeeeeff, 0xff2c414c, 0xff222222, 0xff000000,
                                    0xff9999ee, 0xffffffff, 0xcc9080ff, 0xffffffff, 0xff000000 };
    const juce::uint32 first[] = { 0xff777780, 0xaa777780, 0xff162026, 0xff111111, 0xff000000,
                                   0xff9999ee, 0xffffffff, 0xcc484080, 0xffffffff, 0xff000000 };
    const auto palette = Palette::forScheme (false);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (palette[i + 10].getARGB(), second[i]) << i + 10;
        // The second set must match exactly; the derived first set only within one step per
        // channel.
        expectNear (palette[i], first[i], "entry " + std::to_string (i));
    }
}

TEST (Palette, LooksTakeTheirColourIdsFromTheRoles)
{
    struct Row
    {
        int colourId;
        int entry;
    };

    // Each row pairs a framework colour id with the palette entry it must take; the table is
    // checked on all three looks in both schemes.
    const Row rows[] = {
        { juce::TextButton::buttonOnColourId, Palette::defaultFill },
        { juce::TextButton::textColourOnId, Palette::outline }, // dark on the lit fill
        { juce::TextButton::textColourOffId, Palette::defaultText },
        { juce::ToggleButton::textColourId, Palette::defaultText },
        { juce::ToggleButton::tickColourId, Palette::defaultText },
        { juce::Label::textColourId, Palette::defaultText },
        { juce::Slider::thumbColourId, Palette::defaultFill },
        { juce::Slider::trackColourId, Palette::highlightedFill },
        { juce::Slider::rotarySliderFillColourId, Palette::highlightedFill },
        { juce::Slider::rotarySliderOutlineColourId, Palette::widgetBackground },
        { juce::Slider::textBoxTextColourId, Palette::defaultText },
        { juce::Slider::textBoxOutlineColourId, Palette::outline },
        { juce::ResizableWindow::backgroundColourId, Palette::windowBackground },
        { juce::PopupMenu::backgroundColourId, Palette::menuBackground },
        { juce::PopupMenu::textColourId, Palette::menuText },
        { juce::ComboBox::backgroundColourId, Palette::widgetBackground },
        { juce::ComboBox::outlineColourId, Palette::outline },
    };

    kestrune::LookAndFeelSet looks;

    for (const auto schemeOn : { false, true })
    {
        // The scheme is applied before the palette is read, so every look is compared with the
        // colours of the scheme just applied.
        looks.applyScheme (schemeOn);
        const auto palette = Palette::forScheme (schemeOn);

        for (juce::LookAndFeel* look : { static_cast<juce::LookAndFeel*> (&looks.knobLook),
                                         static_cast<juce::LookAndFeel*> (&looks.windowLook),
                                         static_cast<juce::LookAndFeel*> (&looks.toolbarLook) })
            for (const auto& row : rows)
                EXPECT_EQ (look->findColour (row.colourId), palette[row.entry])
                    << "scheme " << schemeOn << ", colour id 0x" << std::hex << row.colourId;
    }
}

TEST (Palette, TogglingTheSchemeAlternatesPaletteAndKnobLook)
{
    kestrune::LookAndFeelSet looks;

    // Alternating twice shows that switching back restores the earlier palette and knob look, not
    // only that a single switch works.
    for (const auto schemeOn : { false, true, false, true })
    {
        looks.applyScheme (schemeOn);
        EXPECT_EQ (looks.palette().colours, Palette::forScheme (schemeOn).colours);
        // With the scheme on, rotary knobs are drawn by the window look; with it off, by the
        // separate knob look.
        EXPECT_EQ (&looks.rotaryLook(), schemeOn ? static_cast<juce::LookAndFeel*> (&looks.windowLook)
                                                 : static_cast<juce::LookAndFeel*> (&looks.knobLook));
    }
}

TEST (Palette, KnobsOfTheirOwnColour)
{
    struct Row
    {
        int parameterIndex;
        bool schemeOn;
        std::optional<juce::uint32> expected;
    };

    // Read from the palette rather than written out, so this row follows any change to the off
    // scheme's window background.
    const auto offWindow = Palette::forScheme (false)[Palette::windowBackground].getARGB();
    // An empty expectation means knobBackground gives nothing for that parameter; callers then
    // leave the slider's colour as it is.
    const Row rows[] = {
        { Param::pl1, true, 0xe63300bb },
        { Param::pl1, false, 0xe67755d2 }, // each channel 255 - (255 - c) * 2/3
        { Param::qt1, true, 0xffaa0000 },
        { Param::qt1, false, 0xffc65454 },
        { Param::hr1, true, 0xffbb8800 },
        { Param::hr1, false, 0xffd1af54 },
        { Param::delay, true, 0xff323232 },
        { Param::mix, false, offWindow },
        { Param::fxon, true, std::nullopt },
        { Param::ps1, false, std::nullopt },
    };

    kestrune::LookAndFeelSet looks;

    for (const auto& row : rows)
    {
        looks.applyScheme (row.schemeOn);
        const auto colour = looks.knobBackground (row.parameterIndex);
        // ASSERT ends the test on a presence mismatch, so the value below is never dereferenced
        // when it is absent.
        ASSERT_EQ (colour.has_value(), row.expected.has_value()) << row.parameterIndex;
        if (row.expected)
        {
            EXPECT_EQ (colour->getARGB(), *row.expected) << row.parameterIndex << " scheme " << row.schemeOn;
        }
    }
}
} // namespace
