/*
 * Tests two clickable link widgets by driving a mouse simulator over a plain root component.
 * LinkLabel checks a label that turns red while hovered without modifiers and clicks with the left
 * button, but ignores right-button or control-key hovers and a disabled parent. BottomBar checks a
 * status bar whose only mouse target is the link area set by its last paint. Its link colour
 * changes under the pointer with one repaint per change, and a press there hands an address to
 * openLink, which the fixture replaces with a recorder that can report failure. A last test checks
 * the form of the version text.
 */
#include "editor/MouseSimulator.h"
#include "editor/RepaintCounter.h"
#include "editor/widgets/ClickLabel.h"
#include "common/ProductInfo.h"
#include "editor/widgets/DrawableBar.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 blue = 0xff0000ff;
constexpr juce::uint32 red = 0xffff0000;

struct LinkLabel : ::testing::Test
{
    LinkLabel()
    {
        root.setBounds (0, 0, 200, 100);
        root.addAndMakeVisible (label);
        label.setBounds (10, 10, 80, 20);
        label.setColour (juce::Label::textColourId, juce::Colour (blue));
        label.onClick = [this] { ++clicks; };
    }

    juce::uint32 textColour() const { return label.findColour (juce::Label::textColourId).getARGB(); }

    juce::Component root;
    ClickLabel label { {}, "home" };
    MouseSimulator mouse { root };
    int clicks = 0;
};

TEST_F (LinkLabel, TurnsRedWhileHoveredAndClicks)
{
    mouse.moveTo ({ 20, 15 });
    EXPECT_EQ (textColour(), red);

    mouse.click ({ 20, 15 });
    EXPECT_EQ (clicks, 1);

    mouse.moveTo ({ 150, 80 });
    EXPECT_EQ (textColour(), blue);
}

TEST_F (LinkLabel, IgnoresTheRightButtonTheControlKeyAndADisabledParent)
{
    // A right-button hover leaves the colour blue; the pointer moves away between cases so each
    // starts unhovered.
    mouse.moveTo ({ 20, 15 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (textColour(), blue);
    mouse.moveTo ({ 150, 80 });

    mouse.moveTo ({ 20, 15 }, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (textColour(), blue);
    mouse.moveTo ({ 150, 80 });

    // With the parent disabled, neither hover nor click has any effect.
    root.setEnabled (false);
    mouse.moveTo ({ 20, 15 });
    EXPECT_EQ (textColour(), blue);
    mouse.click ({ 20, 15 });
    EXPECT_EQ (clicks, 0);
}

struct BottomBar : ::testing::Test
{
    BottomBar()
    {
        root.setBounds (0, 0, 786, 18);
        root.addAndMakeVisible (bar);
        bar.setBounds (root.getLocalBounds());
        // The bar itself is disabled, yet its link still reacts to the pointer, as
        // OnlyTheLinkTakesTheMouse shows.
        bar.setEnabled (false);
        // Records each address and returns browserWorks, so no browser opens and a test can make
        // opening fail.
        bar.openLink = [this] (const juce::URL& url) { opened.add (url.toString (false)); return browserWorks; };
        // The link area is where the last paint put the icon.
        (void) bar.createComponentSnapshot (bar.getLocalBounds());
    }

    juce::Point<int> linkCentre() const { return bar.getLinkArea().getCentre().roundToInt(); }

    juce::Component root;
    DrawableBar bar;
    MouseSimulator mouse { root };
    juce::StringArray opened;
    bool browserWorks = true;
};

TEST_F (BottomBar, OnlyTheLinkTakesTheMouse)
{
    ASSERT_FALSE (bar.getLinkArea().isEmpty());

    const auto idle = bar.findColour (juce::Label::textColourId);
    mouse.moveTo ({ 20, 9 });
    EXPECT_EQ (bar.getLinkColour(), idle);

    mouse.moveTo (linkCentre());
    EXPECT_NE (bar.getLinkColour(), idle) << "the link lights up under the pointer";

    mouse.moveTo ({ 20, 9 });
    EXPECT_EQ (bar.getLinkColour(), idle);

    mouse.press ({ 20, 9 });
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (BottomBar, RepaintsOnlyWhenTheLinkColourChanges)
{
    auto& repaints = RepaintCounter::attachTo (bar);

    mouse.moveTo (linkCentre());
    mouse.moveTo (linkCentre() + juce::Point<int> (1, 1));
    // Two moves inside the link change the colour once, so there is one repaint; leaving behaves
    // the same way.
    EXPECT_EQ (repaints.take(), 1);

    mouse.moveTo ({ 20, 9 });
    mouse.moveTo ({ 30, 9 });
    EXPECT_EQ (repaints.take(), 1);
}

TEST_F (BottomBar, ALinkClickOpensTheHomePageOrSaysWhyNot)
{
    mouse.press (linkCentre());
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("https://"));

    const NoDisplay headless;
    const LogCapture log;
    // With opening failing, the press still reaches openLink, and the reason is written to the
    // log.
    browserWorks = false;
    mouse.press (linkCentre());
    EXPECT_EQ (opened.size(), 2);
    EXPECT_TRUE (log.lines.contains ("No browser: Website unreachable."));
}

TEST (BottomBarText, NamesTheVersionAndTheMachine)
{
    EXPECT_TRUE (DrawableBar::versionText().startsWith ("v" + juce::String (productVersion) + " ["));
    // Holds on any build that is not Intel, where the ending is not checked.
    EXPECT_TRUE (DrawableBar::versionText().endsWith ("] Intel") || ! JUCE_INTEL);
}
} // namespace
