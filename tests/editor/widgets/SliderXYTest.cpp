/*
 * Tests the SliderXY pad, which turns a press, drag or arrow key into an x value growing rightward
 * and a y value growing upward, both from 0 to 1, and writes them to two audio parameters only on
 * its timer tick and on release. The fixture puts a 161-pixel pad in a window, targets it from the
 * instrument's tree and logs every value write and gesture edge on the default targets. A press
 * opens one host gesture per target and starts a 40 ms timer that writes the held position and
 * advances a breathing brightness. Release, hiding, disabling, retargeting or destruction closes
 * the gestures.
 */
#include "editor/EditorTestSupport.h"
#include "editor/MouseSimulator.h"
#include "editor/widgets/SliderXY.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
/** The instrument's parameter tree and undo history; the pad's default targets are "hr1" and "pl1". */
struct PadHost
{
    juce::AudioProcessorValueTreeState& tree() { return folder.processor.parameterTree; }
    // Dereferences the lookup directly, so the tree must hold a parameter with this ID.
    juce::RangedAudioParameter& width() { return *tree().getParameter ("hr1"); }
    juce::RangedAudioParameter& modMix() { return *tree().getParameter ("pl1"); }

    /** What the tree's own timer does: moves parameter changes into the tree, with undo. */
    void flushToTree() { tree().copyState(); }

    // Declared before undoManager, which binds to the processor inside it, so the folder is built
    // first.
    EditorTestFolder folder;
    juce::UndoManager& undoManager = folder.processor.undoManager;
};

/** Every value a parameter is sent and every gesture start (true) and end (false). */
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    // Listens for the log's whole lifetime; the parameter must outlive the log, whose destructor
    // detaches it.
    explicit ParameterLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }

    // The parameter index is ignored; newValue is the normalised value.
    void parameterValueChanged (int, float newValue) override { writes.push_back (newValue); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> writes;
    std::vector<bool> gestures;
};

constexpr float padSide = 161.0f;
// A tenth of padSide, the size the pad gives its point at this width.
constexpr float pointSize = 16.1f;
constexpr float margin = pointSize / 2.0f;
// The distance the point's centre can travel: 161 - 16.1 = 144.9, so a value v sits at margin +
// v·travel, e.g. 0.5 at 8.05 + 72.45 = 80.5, the pad's centre.
constexpr float travel = padSide - pointSize;

/** A left-button event at a fractional position of the component, which MouseSimulator's whole
    pixels cannot reach; dragged says the pointer has moved since the press. */
juce::MouseEvent leftButtonEvent (juce::Component& target, juce::Point<float> at, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    // Target and originator are both the component; the press position equals the event position,
    // with a click count of 1.
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, 1, dragged };
}

/** The pad where the window places it, writing to the instrument's parameters. */
struct SliderXYInWindow : ::testing::Test
{
    // Sizes the window before adding the pad so that the pad at 600,23 lies inside it; targeting
    // from Param::hr1 makes width the x target and mod mix the y target, the two parameters the
    // logs watch.
    SliderXYInWindow()
    {
        window.setBounds (0, 0, 804, 385);
        window.addAndMakeVisible (pad);
        pad.setBounds (600, 23, 161, 161);
        pad.setTargetsFrom (host.tree(), Param::hr1);
    }

    /** A pad position in the window's coordinates. */
    juce::Point<int> onPad (int x, int y) const { return pad.getPosition() + juce::Point<int> (x, y); }

    // Positions are local to the pad, so fractional pad coordinates can be hit directly.
    juce::MouseEvent padEvent (juce::Point<float> at, bool dragged = false) { return leftButtonEvent (pad, at, dragged); }

    // Declared first so it is destroyed last: the pad, which holds its undo manager, and the logs,
    // which listen to its parameters, all go before it.
    PadHost host;
    juce::Component window;
    kestrune::SliderXY pad { &host.undoManager };
    MouseSimulator mouse { window };
    ParameterLog widthLog { host.width() };
    ParameterLog modMixLog { host.modMix() };
};

TEST_F (SliderXYInWindow, PressedPositionGivesValuesUpIsHighAndTheTickWritesThemNormalised)
{
    struct Case
    {
        const char* where;
        juce::Point<float> at;
        float x, y;
    };
    // Worked cases: x = (px - 8.05) / 144.9 and y = 1 - (py - 8.05) / 144.9, clamped to 0..1;
    // (170, -5) clamps both to 1, and (3, 158) gives a negative x and a y below 0, so both clamp
    // to 0.
    const Case cases[] {
        { "exact centre", { 80.5f, 80.5f }, 0.5f, 0.5f },
        { "top-left corner", { 0.0f, 0.0f }, 0.0f, 1.0f },
        { "bottom-right corner", { 160.0f, 160.0f }, 1.0f, 0.0f },
        { "top-right, past the edge", { 170.0f, -5.0f }, 1.0f, 1.0f },
        { "a quarter across, a quarter down", { margin + 0.25f * travel, margin + 0.25f * travel }, 0.25f, 0.75f },
        { "inside the margin", { 3.0f, 158.0f }, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // The press alone sets the values; no parameter has been written yet.
        pad.mouseDown (padEvent (c.at));
        EXPECT_NEAR (pad.getXValue(), c.x, 1.0e-5f) << c.where;
        EXPECT_NEAR (pad.getYValue(), c.y, 1.0e-5f) << c.where;

        // The centre stays within margin..margin+travel, and the drawn point is a square of
        // pointSize centred on it.
        const auto centre = pad.getPointCentre();
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (centre.x - margin, travel + 1.0e-4f)) << c.where;
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (centre.y - margin, travel + 1.0e-4f)) << c.where;
        EXPECT_NEAR (pad.getPointArea().getCentreX(), centre.x, 1.0e-4f) << c.where;
        EXPECT_NEAR (pad.getPointArea().getCentreY(), centre.y, 1.0e-4f) << c.where;
        EXPECT_NEAR (pad.getPointArea().getWidth(), pointSize, 1.0e-5f) << c.where;

        // Only the tick writes, and the parameters receive the pad values as they are.
        pad.timerCallback();
        EXPECT_NEAR (host.width().getValue(), c.x, 1.0e-5f) << c.where;
        EXPECT_NEAR (host.modMix().getValue(), c.y, 1.0e-5f) << c.where;
        // Released each time so the next case starts a fresh press.
        pad.mouseUp (padEvent (c.at));
    }
}

TEST_F (SliderXYInWindow, NotchFilterAsXTargetFollowsTheHorizontalPositionAcrossItsWholeRange)
{
    pad.setTargetsFrom (host.tree(), Param::nfhertz);
    auto& notch = *host.tree().getParameter ("nfhertz");

    // Pixel 0 and pixel 160 lie beyond the margins and clamp to the range ends, checked as exact
    // hertz.
    const std::pair<int, float> cases[] { { 0, 109.0f }, { 160, 8000.0f } };
    for (const auto& [x, hertz] : cases)
    {
        mouse.click (onPad (x, 80));
        EXPECT_EQ (notch.convertFrom0to1 (notch.getValue()), hertz) << x;
    }

    // A fractional press, since no whole pixel lands on 0.5 exactly.
    pad.mouseDown (padEvent ({ 80.5f, 80.5f }));
    pad.timerCallback();
    // Whole hertz steps: the normalised value lands within a step of the middle.
    EXPECT_NEAR (notch.getValue(), 0.5f, 1.0e-3f);
    EXPECT_NEAR (host.modMix().getValue(), 0.5f, 1.0e-5f);
    pad.mouseUp (padEvent ({ 80.5f, 80.5f }));
}

TEST_F (SliderXYInWindow, ClickedThroughTheWindowAtTheCorners)
{
    // The corner clamps x to 0 and y to 1, and the point's centre rests at the margin.
    mouse.click (onPad (0, 0));
    EXPECT_EQ (pad.getXValue(), 0.0f);
    EXPECT_EQ (pad.getYValue(), 1.0f);
    EXPECT_NEAR (pad.getPointCentre().x, margin, 1.0e-5f);

    mouse.click (onPad (160, 160));
    EXPECT_EQ (pad.getXValue(), 1.0f);
    EXPECT_EQ (pad.getYValue(), 0.0f);
    EXPECT_NEAR (pad.getPointCentre().y, padSide - margin, 1.0e-4f);
}

TEST_F (SliderXYInWindow, HeldStillItSendsTheSameValuesEachTickAndNothingAfterRelease)
{
    // Worked: x = (40 - 8.05) / 144.9 ≈ 0.2205 and y = 1 - (120 - 8.05) / 144.9 ≈ 0.2274.
    mouse.press (onPad (40, 120));
    const auto x = pad.getXValue();
    const auto y = pad.getYValue();
    EXPECT_TRUE (widthLog.writes.empty()) << "the timer writes, not the press";

    for (int tick = 1; tick <= 4; ++tick)
    {
        pad.timerCallback();
        // After tick n each log holds n identical writes of the held value.
        EXPECT_EQ (widthLog.writes, std::vector<float> (static_cast<size_t> (tick), x));
        EXPECT_EQ (modMixLog.writes, std::vector<float> (static_cast<size_t> (tick), y));
    }

    // The release sends the last position once; ticks already due then send nothing.
    mouse.release (onPad (40, 120));
    // Four ticks plus the release's single write.
    const std::vector<float> afterRelease (5, x);
    EXPECT_EQ (widthLog.writes, afterRelease);
    pad.timerCallback();
    pad.timerCallback();
    EXPECT_EQ (widthLog.writes, afterRelease);
    EXPECT_EQ (modMixLog.writes.size(), afterRelease.size());
}

TEST_F (SliderXYInWindow, AQuickClickStillReachesTheParameters)
{
    // No tick runs inside a click, so the one write per parameter comes from the release; x ≈
    // 0.773 and y ≈ 0.780 at (120, 40).
    mouse.click (onPad (120, 40));
    EXPECT_EQ (widthLog.writes, std::vector<float> { pad.getXValue() });
    EXPECT_EQ (modMixLog.writes, std::vector<float> { pad.getYValue() });
    EXPECT_GT (pad.getXValue(), 0.5f);
    EXPECT_GT (pad.getYValue(), 0.5f);
}

TEST_F (SliderXYInWindow, DragMovesThePointOnlyOnceThePointerHasMovedAndStaysInsideThePad)
{
    pad.mouseDown (padEvent ({ 80.5f, 80.5f }));

    // Not flagged as dragged, so the move is ignored even though the position differs.
    pad.mouseDrag (padEvent ({ 20.0f, 20.0f }, false));
    EXPECT_NEAR (pad.getXValue(), 0.5f, 1.0e-5f);
    EXPECT_NEAR (pad.getYValue(), 0.5f, 1.0e-5f);

    // (-50, 400) clamps to the bottom-left: both values 0, centre at (8.05, 152.95).
    pad.mouseDrag (padEvent ({ -50.0f, 400.0f }, true));
    EXPECT_EQ (pad.getXValue(), 0.0f);
    EXPECT_EQ (pad.getYValue(), 0.0f);
    EXPECT_NEAR (pad.getPointCentre().x, margin, 1.0e-4f);
    EXPECT_NEAR (pad.getPointCentre().y, padSide - margin, 1.0e-4f);

    pad.timerCallback();
    EXPECT_EQ (host.width().getValue(), 0.0f);
    EXPECT_EQ (host.modMix().getValue(), 0.0f);

    // After the release a stray drag moves nothing.
    pad.mouseUp (padEvent ({ -50.0f, 400.0f }, true));
    // The pad is no longer pressed, so this drag changes nothing.
    pad.mouseDrag (padEvent ({ 80.5f, 80.5f }, true));
    EXPECT_EQ (pad.getXValue(), 0.0f);
}

TEST_F (SliderXYInWindow, CrosshairWhilePressedNormalCursorAfter)
{
    mouse.press (onPad (50, 50));
    EXPECT_TRUE (pad.getMouseCursor() == juce::MouseCursor::CrosshairCursor);
    mouse.release (onPad (50, 50));
    EXPECT_TRUE (pad.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (SliderXYInWindow, ArrowKeysMoveByAFifthUpAndDownAndATwentyFourthSideways)
{
    struct Case
    {
        int key;
        float dx, dy;
    };
    // Worked steps: travel/5 ≈ 28.98 pixels is 0.2 in y, and travel/24 ≈ 6.04 pixels is about
    // 0.0417 in x; screen y grows downward, so the up key has a negative dy while the y value
    // grows.
    const Case cases[] {
        { juce::KeyPress::upKey, 0.0f, -travel / 5.0f },
        { juce::KeyPress::downKey, 0.0f, travel / 5.0f },
        { juce::KeyPress::leftKey, -travel / 24.0f, 0.0f },
        { juce::KeyPress::rightKey, travel / 24.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Re-clicked each time so every key starts from the same spot.
        mouse.click (onPad (80, 80));
        const auto before = pad.getPointCentre();
        const auto x = pad.getXValue();
        const auto y = pad.getYValue();

        EXPECT_TRUE (pad.keyPressed (juce::KeyPress (c.key))) << c.key;
        EXPECT_NEAR (pad.getPointCentre().x - before.x, c.dx, 1.0e-4f) << c.key;
        EXPECT_NEAR (pad.getPointCentre().y - before.y, c.dy, 1.0e-4f) << c.key;
        EXPECT_NEAR (pad.getXValue() - x, c.dx / travel, 1.0e-5f) << c.key;
        EXPECT_NEAR (pad.getYValue() - y, -c.dy / travel, 1.0e-5f) << c.key;
    }
}

TEST_F (SliderXYInWindow, ArrowKeysStopAtTheEdgesAndWriteNothingUntilTheNextHold)
{
    mouse.click (onPad (80, 80));
    const auto writesBefore = widthLog.writes.size();

    // From about 0.5, three presses of 0.2 reach 1 and clamp there; the remaining presses still
    // return true.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (pad.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (pad.getYValue(), 1.0f);
    EXPECT_NEAR (pad.getPointCentre().y, margin, 1.0e-5f);

    // Thirty steps of 1/24 amount to 1.25, well past a start near 0.5, so x clamps to 0.
    for (int i = 0; i < 30; ++i)
        pad.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (pad.getXValue(), 0.0f);

    // Keys move the point, but the click has already ended, so this tick writes nothing;
    // writesBefore is the click's single release write, the same count for both logs.
    pad.timerCallback();
    EXPECT_EQ (widthLog.writes.size(), writesBefore);
    EXPECT_EQ (modMixLog.writes.size(), writesBefore);
}

TEST_F (SliderXYInWindow, KeysWithModifiersAndOtherKeysAreLeftToOthers)
{
    mouse.click (onPad (80, 80));
    const auto before = pad.getPointCentre();

    // Arrow keys with any modifier and other keys return false, leaving them for other components
    // to handle.
    const juce::KeyPress others[] {
        juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0),
        juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0),
        juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys (juce::ModifierKeys::altModifier), 0),
        juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys (juce::ModifierKeys::commandModifier), 0),
        juce::KeyPress (juce::KeyPress::returnKey),
        juce::KeyPress (juce::KeyPress::pageUpKey),
        juce::KeyPress (juce::KeyPress::homeKey),
        juce::KeyPress ('a', {}, 'a'),
        juce::KeyPress (juce::KeyPress::spaceKey),
    };
    for (const auto& key : others)
    {
        EXPECT_FALSE (pad.keyPressed (key)) << key.getTextDescription();
        EXPECT_EQ (pad.getPointCentre(), before) << key.getTextDescription();
    }
}

TEST_F (SliderXYInWindow, OnePressIsOneUndoStepHoweverManyTicksItWrites)
{
    // A flushed baseline gives the second undo a state to return to.
    host.width().setValueNotifyingHost (0.3f);
    host.modMix().setValueNotifyingHost (0.8f);
    host.flushToTree();

    // Each tick's writes reach the tree before the next, as the tree's own timer would move them.
    const auto gesture = [this] (juce::Point<int> from, juce::Point<int> to)
    {
        mouse.press (from);
        pad.timerCallback();
        host.flushToTree();
        pad.mouseDrag (padEvent ((to - pad.getPosition()).toFloat(), true));
        pad.timerCallback();
        host.flushToTree();
        pad.timerCallback();
        mouse.release (to);
        host.flushToTree();
    };

    // Ends at the far corner: x 1, y 0.
    gesture (onPad (10, 10), onPad (160, 160));
    const auto firstX = host.width().getValue();
    const auto firstY = host.modMix().getValue();
    EXPECT_EQ (firstX, 1.0f);
    EXPECT_EQ (firstY, 0.0f);

    gesture (onPad (40, 100), onPad (100, 30));
    // (100 - 8.05) / 144.9 ≈ 0.6346.
    EXPECT_NEAR (host.width().getValue(), (100.0f - margin) / travel, 1.0e-5f);

    // One undo reverts the whole second gesture, all three ticks and the release.
    ASSERT_TRUE (host.undoManager.undo());
    EXPECT_EQ (host.width().getValue(), firstX);
    EXPECT_EQ (host.modMix().getValue(), firstY);

    ASSERT_TRUE (host.undoManager.undo());
    EXPECT_NEAR (host.width().getValue(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (host.modMix().getValue(), 0.8f, 1.0e-6f);
}

TEST_F (SliderXYInWindow, APressIsOneHostGestureOnEachTargetAroundItsWrites)
{
    mouse.press (onPad (30, 30));
    EXPECT_EQ (widthLog.gestures, std::vector<bool> { true });
    EXPECT_EQ (modMixLog.gestures, std::vector<bool> { true });

    // A second button going down in the same press opens nothing more.
    mouse.press (onPad (35, 35));
    // Ticks during the press write values but open no further gesture.
    pad.timerCallback();
    pad.timerCallback();
    EXPECT_EQ (widthLog.gestures.size(), 1u);

    mouse.release (onPad (35, 35));
    EXPECT_EQ (widthLog.gestures, (std::vector<bool> { true, false }));
    EXPECT_EQ (modMixLog.gestures, (std::vector<bool> { true, false }));
}

TEST_F (SliderXYInWindow, ChangingTheTargetsMidPressMovesTheGestureAlong)
{
    mouse.press (onPad (30, 30));
    // The swap closes the gestures on the old targets and opens them on the new; both parameters
    // are reused, so each log records false then true.
    pad.setTargets (&host.modMix(), &host.width());
    EXPECT_EQ (widthLog.gestures, (std::vector<bool> { true, false, true }));
    EXPECT_EQ (modMixLog.gestures, (std::vector<bool> { true, false, true }));

    // Now x goes to mod mix and y to width.
    pad.timerCallback();
    EXPECT_EQ (host.modMix().getValue(), pad.getXValue());
    EXPECT_EQ (host.width().getValue(), pad.getYValue());

    // Clearing the targets closes the open gestures; the release then adds nothing, leaving four
    // entries.
    pad.setTargets (nullptr, nullptr);
    mouse.release (onPad (30, 30));
    EXPECT_EQ (widthLog.gestures, (std::vector<bool> { true, false, true, false }));
}

TEST_F (SliderXYInWindow, PressEndedByHidingOrDisablingClosesGesturesAndStopsWrites)
{
    const std::pair<const char*, std::function<void()>> endings[] {
        { "hidden", [this] { pad.setVisible (false); } },
        { "disabled", [this] { pad.setEnabled (false); } },
    };

    for (const auto& [name, end] : endings)
    {
        // Restores the pad and empties the logs, so each ending is checked from the same state.
        pad.setVisible (true);
        pad.setEnabled (true);
        widthLog.gestures.clear();
        widthLog.writes.clear();

        mouse.press (onPad (60, 60));
        pad.timerCallback();
        end();
        EXPECT_FALSE (pad.isPressed()) << name;
        EXPECT_EQ (widthLog.gestures, (std::vector<bool> { true, false })) << name;
        EXPECT_TRUE (pad.getMouseCursor() == juce::MouseCursor::NormalCursor) << name;

        // After the ending neither a tick nor the release writes or opens anything: only the write
        // from the tick before the ending and the true/false pair remain.
        pad.timerCallback();
        mouse.release (onPad (60, 60));
        EXPECT_EQ (widthLog.writes.size(), 1u) << name;
        EXPECT_EQ (widthLog.gestures.size(), 2u) << name;
    }
}

// No fixture: the inner scope destroys the pad while it is still pressed.
TEST (SliderXY, DestroyedWhilePressedEndsBothGestures)
{
    PadHost host;
    ParameterLog widthLog (host.width());
    ParameterLog modMixLog (host.modMix());
    {
        juce::Component window;
        window.setBounds (0, 0, 300, 300);
        kestrune::SliderXY pad (&host.undoManager);
        window.addAndMakeVisible (pad);
        pad.setBounds (0, 0, 161, 161);
        pad.setTargets (&host.width(), &host.modMix());
        MouseSimulator mouse (window);
        mouse.press ({ 100, 100 });
        pad.timerCallback();
    }
    // The pad's destruction closed both gestures; the one write is from the tick inside the scope.
    EXPECT_EQ (widthLog.gestures, (std::vector<bool> { true, false }));
    EXPECT_EQ (modMixLog.gestures, (std::vector<bool> { true, false }));
    EXPECT_EQ (widthLog.writes.size(), 1u);
}

TEST_F (SliderXYInWindow, WithoutBothTargetsNothingIsWrittenAndNoGestureOpens)
{
    // A pair with either target missing counts as having no targets.
    const std::pair<juce::RangedAudioParameter*, juce::RangedAudioParameter*> targets[] {
        { nullptr, nullptr },
        { &host.width(), nullptr },
        { nullptr, &host.modMix() },
    };

    for (const auto& [x, y] : targets)
    {
        pad.setTargets (x, y);
        mouse.press (onPad (20, 140));
        pad.timerCallback();
        pad.timerCallback();
        mouse.release (onPad (20, 140));
        // The point still moves, to x ≈ (20 - 8.05) / 144.9 ≈ 0.082, even though nothing is
        // written.
        EXPECT_LT (pad.getXValue(), 0.1f);
    }
    EXPECT_TRUE (widthLog.writes.empty());
    EXPECT_TRUE (modMixLog.writes.empty());
    EXPECT_TRUE (widthLog.gestures.empty());
    EXPECT_TRUE (modMixLog.gestures.empty());
}

TEST_F (SliderXYInWindow, PointBreathesUpByOnePointSixAndDownByHalvesWhileHeld)
{
    mouse.press (onPad (80, 80));
    EXPECT_FLOAT_EQ (pad.getPulseLevel(), 0.01f);

    auto level = pad.getPulseLevel();
    int peaks = 0, turnsUp = 0;
    bool rising = true;
    // Worked cycle: 0.01·1.6^9 ≈ 0.687, and the next step would pass 1, so the tenth tick caps at
    // 1; seven halvings then reach 1/128 ≈ 0.0078, below 0.01, and rising resumes, a cycle of
    // about 17 ticks, so 60 ticks include at least two peaks and two turns.
    for (int tick = 0; tick < 60; ++tick)
    {
        pad.timerCallback();
        const auto next = pad.getPulseLevel();
        ASSERT_LE (next, 1.0f);
        if (rising)
        {
            if (level * 1.6f >= 1.0f)
            {
                EXPECT_EQ (next, 1.0f) << tick;
                rising = false;
                ++peaks;
            }
            else
            {
                EXPECT_FLOAT_EQ (next, level * 1.6f) << tick;
            }
        }
        else
        {
            EXPECT_FLOAT_EQ (next, level * 0.5f) << tick;
            // A level that has fallen below 0.01 is multiplied by 1.6 on the next tick.
            if (next < 0.01f)
            {
                rising = true;
                ++turnsUp;
            }
        }
        level = next;
    }
    EXPECT_GE (peaks, 2);
    EXPECT_GE (turnsUp, 2);

    // Release stills the point at once, and later ticks keep it at zero.
    mouse.release (onPad (80, 80));
    EXPECT_EQ (pad.getPulseLevel(), 0.0f);
    pad.timerCallback();
    EXPECT_EQ (pad.getPulseLevel(), 0.0f);
}

TEST_F (SliderXYInWindow, BrighterPointAtTheTopOfABreath)
{
    mouse.press (onPad (80, 80));
    const auto centre = pad.getPointCentre().toInt();
    // Taken at the press, while the pulse is still 0.01.
    const auto dim = pad.createComponentSnapshot (pad.getLocalBounds()).getPixelAt (centre.x, centre.y);
    while (pad.getPulseLevel() < 1.0f)
        pad.timerCallback();
    const auto bright = pad.createComponentSnapshot (pad.getLocalBounds()).getPixelAt (centre.x, centre.y);

    // The point is drawn in the thumb colour over the darker background.
    const auto thumb = pad.getPointColour();
    // At full pulse the centre pixel is exactly the thumb colour, made opaque.
    EXPECT_EQ (bright, thumb.withAlpha (1.0f));
    EXPECT_NE (dim, bright);
}

TEST (SliderXY, ColoursComeFromTheLookAndFeel)
{
    juce::LookAndFeel_V4 look;
    look.setColour (juce::Slider::trackColourId, juce::Colour (0x807e3fa8));
    look.setColour (juce::Slider::thumbColourId, juce::Colour (0xff10e020));

    kestrune::SliderXY pad;
    pad.setBounds (0, 0, 161, 161);
    pad.setLookAndFeel (&look);

    // Track colour at 5/7 of each of red, green and blue, made opaque.
    const juce::Colour background (0xff5a2d78);
    // Worked: 0x7e = 126 gives 90 = 0x5a, 0x3f = 63 gives 45 = 0x2d and 0xa8 = 168 gives 120 =
    // 0x78; the 0x80 alpha is dropped.
    EXPECT_EQ (pad.getBackgroundColour(), background);
    EXPECT_EQ (pad.getPointColour(), juce::Colour (0xff10e020));

    const auto picture = pad.createComponentSnapshot (pad.getLocalBounds());
    // (0, 60) lies on the left edge and (160, 100) on the right edge.
    EXPECT_EQ (picture.getPixelAt (60, 20), background) << "away from every line";
    EXPECT_EQ (picture.getPixelAt (0, 60), juce::Colour (0xff111111)) << "border";
    EXPECT_EQ (picture.getPixelAt (160, 100), juce::Colour (0xff111111)) << "border";

    // The thumb colour is read again at every tick of a hold.
    look.setColour (juce::Slider::thumbColourId, juce::Colour (0xffe0a000));
    // Called directly, since this pad has no window to route events through.
    pad.mouseDown (leftButtonEvent (pad, { 50.0f, 50.0f }));
    pad.timerCallback();
    EXPECT_EQ (pad.getPointColour(), juce::Colour (0xffe0a000));

    // A scheme switch mid-hold stills the point; the next tick starts the breath again.
    pad.setLookAndFeel (nullptr);
    EXPECT_EQ (pad.getPulseLevel(), 0.0f);
    pad.timerCallback();
    EXPECT_GT (pad.getPulseLevel(), 0.0f);
}

TEST (SliderXY, OpaqueInFrontWithAForty_msTimerWhilePressedAndPointSizeFromItsWidth)
{
    kestrune::SliderXY pad;
    EXPECT_TRUE (pad.isOpaque());
    EXPECT_TRUE (pad.isAlwaysOnTop());
    EXPECT_FALSE (pad.isTimerRunning()) << "no tick at rest";
    // Before any bounds are set the point is 1 pixel.
    EXPECT_EQ (pad.getPointSize(), 1.0f);

    // Sizes 161, 300 and 80 give points of 16.1, 30 and 8.
    for (const auto width : { 161, 300, 80 })
    {
        pad.setBounds (0, 0, width, width);
        EXPECT_NEAR (pad.getPointSize(), 0.1f * (float) width, 1.0e-5f);
        // Still at its starting values, bottom-left.
        EXPECT_NEAR (pad.getPointCentre().x, pad.getPointSize() / 2.0f, 1.0e-5f);
        // With both values at 0 the point rests bottom-left, e.g. centre (15, 285) at width 300.
        EXPECT_NEAR (pad.getPointCentre().y, (float) width - pad.getPointSize() / 2.0f, 1.0e-4f);
    }

    {
        // The simulator sends events straight to the pad.
        MouseSimulator mouse (pad);
        mouse.press ({ 10, 10 });
        EXPECT_EQ (pad.getTimerInterval(), 40);
        mouse.release ({ 10, 10 });
        EXPECT_FALSE (pad.isTimerRunning());
    }
}

TEST (SliderXY, TargetsFromTheInstrumentsTreeXByIndexYAlwaysModMix)
{
    PadHost host;
    kestrune::SliderXY pad;

    // Both 49 and 106 pick "nfhertz", while 57 picks "ps1"; y is "pl1" in every case.
    const std::pair<int, const char*> cases[] {
        { 3, "hr1" }, { 4, "qt1" }, { 22, "qafilter1" }, { 23, "fffilter1" }, { 40, "delay" }, { 49, "nfhertz" },
        { 49 + 57, "nfhertz" }, { 57, "ps1" },
    };
    for (const auto& [index, id] : cases)
    {
        pad.setTargetsFrom (host.tree(), index);
        ASSERT_NE (pad.getXTarget(), nullptr) << index;
        EXPECT_EQ (pad.getXTarget()->paramID, id) << index;
        ASSERT_NE (pad.getYTarget(), nullptr) << index;
        EXPECT_EQ (pad.getYTarget()->paramID, "pl1") << index;
    }
}
} // namespace
