/*
 * Checks the arpeggiator settings panel. It covers the layout at two widths, the label texts, and
 * the words shown for mode and velocity-pattern values. It also covers the two-way link between
 * the sliders and the processor's parameters, arrow-key steps, typed entry, and how the text boxes
 * look after a look-and-feel change. A fixture pairs a processor harness with a view attached to
 * the harness's parameter tree; the layout and paint tests build the view with no tree. Helpers
 * find a slider's value box as its first Label child and read its text.
 */
#include "editor/views/ArpView.h"
#include "support/ProcessorHarness.h"
#include "ViewMeasures.h"

#include <gtest/gtest.h>

using kestrune::ArpView;

namespace
{
// Returns the slider's first Label child, which is its value box when it has one; nullptr when
// there is none.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

juce::String shownText (ArpView& view, ArpView::Setting setting)
{
    auto* box = textBoxOf (view.getSlider (setting));
    return box != nullptr ? box->getText() : juce::String ("<no text box>");
}

class ArpViewWithProcessor : public ::testing::Test
{
protected:
    ProcessorHarness harness;
    // Declared after the harness, so the processor's parameter tree exists before the view
    // attaches to it and outlives the view.
    ArpView view { &harness.processor().parameterTree };
};
} // namespace

TEST (ArpViewLayout, ColumnsShareTheWidthInEqualGaps)
{
    struct Placement
    {
        ArpView::Setting setting;
        int x, labelY;
        bool sliderShown;
    };

    struct Case
    {
        int width;
        std::vector<Placement> placements;
    };

    // At width 588 the three 84-wide columns leave 336 spare, split into four gaps of 84, so x =
    // 84, 252 and 420. The second row uses the first and third columns, and flamOrSwing shows its
    // label but not its slider.
    const std::vector<Case> cases {
        { 588, { { ArpView::mode, 84, 4, true }, { ArpView::velocityPattern, 252, 4, true },
                 { ArpView::rateMultiplier, 420, 4, true }, { ArpView::semitoneJump, 84, 49, true },
                 { ArpView::flamOrSwing, 420, 49, false } } },
        // The window's 250-wide panel: (250 - 252) / 4 rounds to no gap at all.
        { 250, { { ArpView::mode, 0, 4, true }, { ArpView::velocityPattern, 84, 4, true },
                 { ArpView::rateMultiplier, 168, 4, true }, { ArpView::semitoneJump, 0, 49, true },
                 { ArpView::flamOrSwing, 168, 49, false } } },
    };

    for (const auto& c : cases)
    {
        // No parameter tree is given, since layout does not depend on attachments.
        ArpView view (nullptr);
        view.setSize (c.width, 92);

        for (const auto& p : c.placements)
        {
            SCOPED_TRACE (juce::String (c.width) + " " + view.getLabel (p.setting).getText());
            EXPECT_EQ (view.getLabel (p.setting).getBounds(), juce::Rectangle<int> (p.x, p.labelY, 84, 14));
            EXPECT_EQ (view.getSlider (p.setting).getBounds(), juce::Rectangle<int> (p.x, p.labelY + 14, 84, 27));
            EXPECT_TRUE (view.getLabel (p.setting).isVisible());
            EXPECT_EQ (view.getSlider (p.setting).isVisible(), p.sliderShown);

            // The value's text box: asked for 84 x 14 under the slider, editable. (The framework
            // keeps 15 of the 27 for the track, so it shows 12 high.)
            auto& slider = view.getSlider (p.setting);
            EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
            EXPECT_EQ (slider.getTextBoxWidth(), 84);
            EXPECT_EQ (slider.getTextBoxHeight(), 14);
            auto* box = textBoxOf (slider);
            ASSERT_NE (box, nullptr);
            // A bottom of 27 is the slider's full height, so the box sits at the slider's foot.
            EXPECT_EQ (box->getBottom(), 27);
            EXPECT_EQ (box->getWidth(), 84);
            EXPECT_TRUE (box->isEditableOnDoubleClick() || box->isEditableOnSingleClick());
        }
    }
}

TEST (ArpViewLayout, LabelsNameTheirParameters)
{
    ArpView view (nullptr);
    EXPECT_EQ (view.getLabel (ArpView::mode).getText(), "Mode");
    EXPECT_EQ (view.getLabel (ArpView::velocityPattern).getText(), "Velo Pattern");
    EXPECT_EQ (view.getLabel (ArpView::flamOrSwing).getText(), "Flam or Swing");
    EXPECT_EQ (view.getLabel (ArpView::semitoneJump).getText(), "ST jump");
}

TEST (ArpViewText, ModeAndVelocityPatternShowWords)
{
    struct Case
    {
        double value;
        const char* mode;
        const char* velocity;
    };

    // Mode has six words and velocity pattern five, and each wraps at its own count: mode 6 is up
    // again and velocity 5 is off again. The value 5.9 is truncated to 5, not rounded.
    for (const auto& c : { Case { 0, "up", "off" }, Case { 1, "down", "first" }, Case { 2, "up&down", "odd" },
                           Case { 3, "down&up", "even" }, Case { 4, "random", "random" }, Case { 5, "chord", "off" },
                           Case { 6, "up", "first" }, Case { 5.9, "chord", "off" } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (ArpView::modeText (c.value), c.mode);
        EXPECT_EQ (ArpView::velocityPatternText (c.value), c.velocity);
    }
}

TEST_F (ArpViewWithProcessor, SlidersFollowTheirParameters)
{
    struct Case
    {
        Param::Index parameter;
        ArpView::Setting setting;
        float value;
        const char* text;   // nullptr: any number
    };

    for (const auto& c : { Case { Param::arpmode, ArpView::mode, 5.0f, "chord" },
                           Case { Param::arpmode, ArpView::mode, 2.0f, "up&down" },
                           Case { Param::arpVelo, ArpView::velocityPattern, 3.0f, "even" },
                           Case { Param::arpmult, ArpView::rateMultiplier, 7.0f, nullptr },
                           Case { Param::arpjump, ArpView::semitoneJump, -12.0f, nullptr },
                           Case { Param::arpshift, ArpView::flamOrSwing, 25.0f, nullptr } })
    {
        SCOPED_TRACE (parameterTable[static_cast<size_t> (c.parameter)].id);
        // The slider is read straight after the parameter is set with no message loop in between,
        // so the update must reach it synchronously.
        harness.set (c.parameter, c.value);
        EXPECT_DOUBLE_EQ (view.getSlider (c.setting).getValue(), c.value);

        if (c.text != nullptr)
        {
            EXPECT_EQ (shownText (view, c.setting), c.text);
        }
    }
}

TEST_F (ArpViewWithProcessor, ParametersFollowTheirSliders)
{
    struct Case
    {
        Param::Index parameter;
        ArpView::Setting setting;
        double moveTo;
        float expected;   // whole steps only
    };

    // Fractional slider positions snap to the nearest whole step: 1.4 becomes 1 and 6.6 becomes 7.
    for (const auto& c : { Case { Param::arpmode, ArpView::mode, 4.0, 4.0f },
                           Case { Param::arpVelo, ArpView::velocityPattern, 1.4, 1.0f },
                           Case { Param::arpmult, ArpView::rateMultiplier, 11.0, 11.0f },
                           Case { Param::arpjump, ArpView::semitoneJump, 6.6, 7.0f } })
    {
        SCOPED_TRACE (parameterTable[static_cast<size_t> (c.parameter)].id);
        view.getSlider (c.setting).setValue (c.moveTo, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (harness.get (c.parameter), c.expected);
    }
}

TEST_F (ArpViewWithProcessor, ArrowKeysStepASettingByOne)
{
    auto& slider = view.getSlider (ArpView::semitoneJump);
    EXPECT_TRUE (slider.getWantsKeyboardFocus());

    // Right and up each step the value up by one, reaching 2, and down steps it back to 1, so the
    // harness's starting value for the semitone jump is 0.
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FLOAT_EQ (harness.get (Param::arpjump), 2.0f);

    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FLOAT_EQ (harness.get (Param::arpjump), 1.0f);
}

TEST_F (ArpViewWithProcessor, TypedWordsSetTheParameter)
{
    auto* box = textBoxOf (view.getSlider (ArpView::mode));
    ASSERT_NE (box, nullptr);

    // A typed word is parsed back to its value. A typed number is accepted too and then shown as
    // its word, here 5 as chord.
    box->setText ("down&up", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (harness.get (Param::arpmode), 3.0f);
    EXPECT_EQ (box->getText(), "down&up");

    box->setText ("5", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (harness.get (Param::arpmode), 5.0f);
    EXPECT_EQ (box->getText(), "chord");
}

TEST_F (ArpViewWithProcessor, TextBoxesKeepTheSmallFontThroughALookAndFeelChange)
{
    juce::LookAndFeel_V3 other;

    // Both the default look and another look must leave every value box 12 high with a transparent
    // outline.
    for (auto* lookAndFeel : { static_cast<juce::LookAndFeel*> (nullptr), static_cast<juce::LookAndFeel*> (&other) })
    {
        view.setLookAndFeel (lookAndFeel);

        for (int setting = 0; setting < ArpView::numSettings; ++setting)
        {
            auto* box = textBoxOf (view.getSlider (static_cast<ArpView::Setting> (setting)));
            ASSERT_NE (box, nullptr);
            EXPECT_FLOAT_EQ (box->getFont().getHeight(), 12.0f);
            EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
        }
    }

    // other is destroyed when this test body ends while the fixture's view lives on, so the view
    // must drop it first.
    view.setLookAndFeel (nullptr);
}

TEST (ArpViewPaint, SeparatesTheTwoRowsAtHalfHeight)
{
    ArpView view (nullptr);
    view.setSize (588, 92);
    const auto picture = viewMeasure::snapshot (view);

    // Left of the first column: the separator row stands out from the rows just above and
    // below it; rows further up are the even gradient.
    const auto brightness = [&picture] (int y) { return picture.getPixelAt (40, y).getBrightness(); };
    // Row 46 is 92 / 2; a jump of more than 0.05 to both neighbours marks a separator one pixel
    // high.
    EXPECT_GT (std::abs (brightness (46) - brightness (45)), 0.05f);
    EXPECT_GT (std::abs (brightness (46) - brightness (47)), 0.05f);
    EXPECT_LT (std::abs (brightness (43) - brightness (44)), 0.02f);

    // Rounded corners: the very corner pixel stays clear.
    EXPECT_LT (picture.getPixelAt (0, 0).getAlpha(), 128);
    // A point just inside the top edge is nearly opaque, so the clear corner comes from rounding
    // and not from an empty picture.
    EXPECT_GT (picture.getPixelAt (40, 2).getAlpha(), 240);
}
