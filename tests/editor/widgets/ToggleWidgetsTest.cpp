#include "editor/MouseSimulator.h"
#include "editor/views/ViewMeasures.h"
#include "editor/widgets/ClickToggle.h"
#include "editor/widgets/UndoIcons.h"

#include <gtest/gtest.h>

namespace
{
TEST (ClickToggle, EachClickFlipsItsStateAndItGlows)
{
    juce::Component root;
    root.setBounds (0, 0, 100, 40);
    kestrune::ClickToggle toggle ("HQ");
    root.addAndMakeVisible (toggle);
    toggle.setBounds (10, 10, 36, 14);
    MouseSimulator mouse (root);

    EXPECT_NE (toggle.getComponentEffect(), nullptr);
    for (const auto expected : { true, false, true })
    {
        mouse.click (toggle);
        EXPECT_EQ (toggle.getToggleState(), expected);
    }
}

TEST (ClickToggle, GlowsLikeTheFrameworksGlowAndBlursOnlyWhenItsLookChanges)
{
    kestrune::ClickToggle toggle ("LFO");
    toggle.setBounds (0, 0, 48, 18);
    kestrune::ClickToggle plain ("LFO");
    plain.setBounds (toggle.getBounds());
    juce::GlowEffect reference;
    reference.setGlowProperties (6.0f, juce::Colour (0x552222ff));
    plain.setComponentEffect (&reference);

    for (const auto scale : { 1.0f, 1.45f, 2.0f })
    {
        for (const auto on : { false, true })
        {
            toggle.setToggleState (on, juce::dontSendNotification);
            plain.setToggleState (on, juce::dontSendNotification);
            const auto blursBefore = toggle.getGlow().blursMade();
            const auto ours = toggle.createComponentSnapshot (toggle.getLocalBounds(), true, scale);
            // Glow and button are blended once into one picture: rounding differs by a few steps of 255.
            EXPECT_LE (viewMeasure::largestPixelDifference (ours, plain.createComponentSnapshot (plain.getLocalBounds(), true, scale)), 3) << scale << " " << on;
            EXPECT_EQ (toggle.getGlow().blursMade(), blursBefore + 1);

            // Painted again unchanged: the same picture from the kept blur.
            EXPECT_EQ (viewMeasure::largestPixelDifference (ours, toggle.createComponentSnapshot (toggle.getLocalBounds(), true, scale)), 0);
            EXPECT_EQ (toggle.getGlow().blursMade(), blursBefore + 1);
        }
    }
    plain.setComponentEffect (nullptr);

    // A repaint elsewhere in the window hands the toggle a clip that misses it: no blur.
    juce::Image canvas (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (canvas);
    g.reduceClipRegion (100, 50, 20, 20);
    toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification);
    const auto blursBefore = toggle.getGlow().blursMade();
    toggle.paintEntireComponent (g, true);
    EXPECT_EQ (toggle.getGlow().blursMade(), blursBefore);
}

TEST (UndoIcons, HookOfTheGivenWidthAndRedoIsItsMirror)
{
    const auto undo = kestrune::makeUndoIcon();
    const auto redo = kestrune::makeRedoIcon();

    // The half circle around (15, 12): outer edge 5.75, inner edge 4.25.
    EXPECT_TRUE (undo.contains (20.5f, 12.0f));
    EXPECT_FALSE (undo.contains (21.0f, 12.0f));
    EXPECT_FALSE (undo.contains (19.0f, 12.0f));
    // Arrow head tip with its round end, shaft, and the lower line ending at x = 8.
    EXPECT_TRUE (undo.contains (3.5f, 7.0f));
    EXPECT_TRUE (undo.contains (10.0f, 7.0f));
    EXPECT_TRUE (undo.contains (8.0f, 17.0f));
    EXPECT_FALSE (undo.contains (6.0f, 17.0f));

    for (const auto& [x, y] : { std::pair { 20.5f, 12.0f }, std::pair { 3.5f, 7.0f }, std::pair { 8.0f, 17.0f }, std::pair { 19.0f, 12.0f } })
        EXPECT_EQ (redo.contains (24.0f - x, y), undo.contains (x, y)) << x << ", " << y;

    const auto bounds = undo.getBounds();
    EXPECT_NEAR (bounds.getX(), 4.0f - 0.75f, 0.05f);
    EXPECT_NEAR (bounds.getRight(), 20.75f, 0.05f);
    EXPECT_NEAR (redo.getBounds().getX(), 24.0f - 20.75f, 0.05f);
}
} // namespace
