/*
 * Drives the plugin's main window through OpenWindow, which restores a processor from chosen
 * parameter values and optional settings text before opening the editor. Clicks go through
 * MouseSimulator, host changes through setFromHost, and display ticks through refreshDisplays or
 * timerCallback, each called by hand. The tests then read the enabled, visible, text and colour
 * state of children found by component ID or by label text. Table-driven tests open a fresh window
 * per row, so no state carries from one case to the next.
 */
#include "editor/MouseSimulator.h"
#include "editor/OpenWindow.h"
#include "editor/RepaintCounter.h"
#include "editor/views/ArpView.h"
#include "editor/widgets/HeadlessWindow.h"
#include "editor/widgets/ButtonsSetN.h"
#include "engine/TempoGuard.h"

#include <gtest/gtest.h>

namespace
{
// Every id here is expected to follow the enabled state of lfowave: greyed at 0, live at 2.
const juce::StringArray lfoFollowers { "lfoend", "lfoquantize", "lfomix", "lfovolume", "lfoshift", "lforate", "lfo2quantize" };
// Expected to follow bpfilter1: greyed at 0, live at 0.5.
const juce::StringArray filterFollowers { "qafilter1", "envfilter1", "fffilter1" };
// The knobs the fxon switch is expected to hide and show; fxsync is checked beside them on its
// own.
const juce::StringArray spaceEffectKnobs { "delay", "regen", "mod", "shimmer", "mix" };

// Builds settings-file text with the glb_col and glb_arp values; colours defaults to 1, so most
// callers pick only the view, e.g. settingsWith (1) gives glb_col 1 and glb_arp 1.
juce::String settingsWith (int arpView, int colours = 1)
{
    // Adjacent string literals join before the + operators run, so the result is one XML document
    // holding two SETTING elements.
    return "<?xml version=\"1.0\"?><ALLSETTINGS>"
           "<SETTING ID=\"glb_col\" Value=\"" + juce::String (colours) + "\"/>"
           "<SETTING ID=\"glb_arp\" Value=\"" + juce::String (arpView) + "\"/></ALLSETTINGS>";
}

// Each row names a source parameter, a value that turns it off and one that turns it on. Followers
// must be greyed after a restore with the off value, live once the host sets the on value, and
// greyed again when the host sets off. This covers both the restore path and the live listener
// path.
TEST (MainWindow, SourcesGreyTheirFollowersFromARestoredStateAndLiveAfterwards)
{
    struct Case
    {
        const char* source;
        // Plain values, converted through the parameter's own range by OpenWindow and setFromHost.
        float offValue, onValue;
        juce::StringArray followers;
    };

    // bpfilter1 turns on at 0.5 rather than at its top, so a non-zero value below the maximum must
    // already count as on.
    for (const auto& row : { Case { "lfowave", 0.0f, 2.0f, lfoFollowers }, Case { "bpfilter1", 0.0f, 0.5f, filterFollowers },
                             Case { "nfon", 0.0f, 1.0f, { "nfhertz" } }, Case { "arpon", 0.0f, 1.0f, { "arprate" } } })
    {
        // Tags failures with the source, since the same checks repeat for every row.
        SCOPED_TRACE (row.source);
        // A fresh window per row, restored with only the source set to its off value.
        OpenWindow open ({ { row.source, row.offValue } });
        for (const auto& id : row.followers)
            EXPECT_FALSE (open.control (id).isEnabled()) << id;

        open.setFromHost (row.source, row.onValue);
        for (const auto& id : row.followers)
            EXPECT_TRUE (open.control (id).isEnabled()) << id;

        open.setFromHost (row.source, row.offValue);
        for (const auto& id : row.followers)
            EXPECT_FALSE (open.control (id).isEnabled()) << id;
    }
}

// The window opens with fxon at 1, so the first click switches the effect off and the loop expects
// hidden, shown, hidden, shown. The delay and mix values set beforehand must come through all four
// clicks unchanged.
TEST (MainWindow, SpaceEffectsSwitchHidesAndShowsTheirControlsWithoutChangingThem)
{
    OpenWindow open ({ { "fxon", 1.0f }, { "delay", 0.3f }, { "mix", 0.7f } });
    MouseSimulator mouse (open.window());
    // Read before any click, to show that hiding the knobs leaves their values alone.
    const auto delayBefore = open.value ("delay");
    const auto mixBefore = open.value ("mix");

    for (const auto expectShown : { false, true, false, true })
    {
        mouse.click (open.control ("fxon"));
        // Any value above 0.5 counts as on, so the check does not rely on the exact plain value
        // the toggle stores.
        EXPECT_EQ (open.value ("fxon") > 0.5f, expectShown);
        for (const auto& id : spaceEffectKnobs)
            EXPECT_EQ (open.control (id).isVisible(), expectShown) << id;
        EXPECT_EQ (open.control ("fxsync").isVisible(), expectShown);
        // The button label follows the state too: ON when the controls are shown, off when they
        // are hidden.
        EXPECT_EQ (open.button ("fxon").getButtonText(), expectShown ? "ON" : "off");
    }

    EXPECT_FLOAT_EQ (open.value ("delay"), delayBefore);
    EXPECT_FLOAT_EQ (open.value ("mix"), mixBefore);
}

// Runs with noise off and then on at restore, so the volume's visibility is checked from the
// loaded state and again after one click flips the switch.
TEST (MainWindow, NoiseSwitchShowsItsVolumeAlsoFromALoadedState)
{
    for (const auto noiseOn : { false, true })
    {
        OpenWindow open ({ { "ss1", noiseOn ? 1.0f : 0.0f } });
        EXPECT_EQ (open.control ("sv1").isVisible(), noiseOn);

        MouseSimulator mouse (open.window());
        mouse.click (open.control ("ss1"));
        // A single click inverts the switch, so the volume must take the opposite visibility.
        EXPECT_EQ (open.control ("sv1").isVisible(), ! noiseOn);
    }
}

// Parameters stay at their defaults; only glb_arp differs. At 1 it must show the view and light
// its button, and in both cases the pad switch stays off.
TEST (MainWindow, ArpeggiatorViewFollowsTheStoredEditSetting)
{
    for (const auto stored : { 0, 1 })
    {
        OpenWindow open ({}, settingsWith (stored));
        EXPECT_EQ (open.arpView().isVisible(), stored == 1);
        EXPECT_EQ (open.button ("arpview").getToggleState(), stored == 1);
        EXPECT_FALSE (open.button ("padview").getToggleState());
    }
}

// The velocity pattern slider on the arpeggiator view is expected to be live while either
// velo2harmonics or velocity1 is non-zero. Both start at 0, so it starts greyed.
TEST (MainWindow, ArpVelocityPatternIsLiveWhileVelocityMovesWidthOrTheEnvelope)
{
    OpenWindow open ({ { "velo2harmonics", 0.0f }, { "velocity1", 0.0f } }, settingsWith (1));
    auto& pattern = open.arpView().getSlider (kestrune::ArpView::velocityPattern);
    EXPECT_FALSE (pattern.isEnabled());

    MouseSimulator mouse (open.window());
    mouse.click (open.control ("velo2harmonics"));
    EXPECT_TRUE (pattern.isEnabled());
    // The second click turns the switch back off, showing that the pattern greys again rather than
    // only lighting up.
    mouse.click (open.control ("velo2harmonics"));
    EXPECT_FALSE (pattern.isEnabled());

    // The other source, moved by the host rather than by the mouse, must light the pattern on its
    // own.
    open.setFromHost ("velocity1", 0.5f);
    EXPECT_TRUE (pattern.isEnabled());
}

// No desktop window holds the editor, so it is not showing and its timer must run slower than the
// fast refresh interval.
TEST (MainWindow, NoFastRefreshWhileOffScreen)
{
    OpenWindow open ({});
    EXPECT_FALSE (open.window().isShowing());
    EXPECT_GT (open.window().getTimerInterval(), MainWindow::refreshMilliseconds);
}

TEST (MainWindow, RefreshRepaintsOnlyTheLightsAndMeterThatMoved)
{
    OpenWindow open ({ { "lfowave", 1.0f }, { "lfoend", 0.5f }, { "lfomix", 0.5f }, { "lfovolume", 0.0f } });
    auto& window = open.window();
    auto& processor = open.folder.processor;
    // A first refresh settles the displays before counters are attached, so their starting state
    // is not counted as movement.
    window.refreshDisplays();

    // Only children visible now get a counter, so hidden views cannot add to the count.
    std::vector<std::pair<juce::Component*, RepaintCounter*>> counters;
    for (auto* child : window.getChildren())
        if (child->isVisible())
            counters.emplace_back (child, &RepaintCounter::attachTo (*child));

    // Returns the visible children whose counter reports any repaint through take().
    const auto repainted = [&]
    {
        std::vector<juce::Component*> moved;
        for (auto& [child, counter] : counters)
            if (counter->take() > 0)
                moved.push_back (child);
        return moved;
    };

    // Nothing moves: nothing repaints.
    for (int tick = 0; tick < 5; ++tick)
        window.refreshDisplays();
    EXPECT_TRUE (repainted().empty());

    // The LFO swings and a level arrives: the two lights with depth and the meter, nothing else.
    for (int tick = 0; tick < 5; ++tick)
    {
        // The indicator swings between +0.9 and -0.9 on alternate ticks while the level climbs
        // 0.1, 0.2 up to 0.5, so every tick carries a change.
        processor.lfoIndicatorValue = tick % 2 == 0 ? 0.9f : -0.9f;
        processor.outputLevel = 0.1f * static_cast<float> (tick + 1);
        window.refreshDisplays();
    }
    const auto moved = repainted();
    // Exactly three children, and each must be a PassiveLed, the meter included.
    EXPECT_EQ (moved.size(), 3u);
    for (auto* child : moved)
        EXPECT_NE (dynamic_cast<kestrune::PassiveLed*> (child), nullptr) << typeid (*child).name() << " " << child->getComponentID();
}

// The editor sits in a HeadlessWindow so the window counts as showing and starts at the fast
// interval. timerCallback is then called directly to step the timer without waiting.
TEST (MainWindow, RefreshSlowsWhileNothingMovesAndSpeedsUpAtTheFirstMovement)
{
    OpenWindow open ({ { "lfowave", 1.0f }, { "lfoend", 0.5f } });
    HeadlessWindow desktopWindow (open.editor->getWidth(), open.editor->getHeight());
    desktopWindow.addAndMakeVisible (*open.editor);
    auto& window = open.window();
    ASSERT_TRUE (window.isShowing());
    EXPECT_EQ (window.getTimerInterval(), MainWindow::refreshMilliseconds);

    // The loop runs from 0 up to quietRefreshesBeforeSlowing inclusive, one call more than that
    // count, which must be enough quiet ticks to reach the slow interval.
    for (int tick = 0; tick <= MainWindow::quietRefreshesBeforeSlowing; ++tick)
        window.timerCallback();
    EXPECT_EQ (window.getTimerInterval(), MainWindow::quietRefreshMilliseconds);

    // Each kind of movement brings the fast refresh back at the next look.
    const std::vector<std::pair<const char*, std::function<void()>>> movements {
        { "LFO light", [&] { open.folder.processor.lfoIndicatorValue = 0.8f; } },
        { "meter", [&] { open.folder.processor.outputLevel = 0.5f; } },
        { "wave view", [&] { open.setFromHost ("hr1", 0.2f); } },
    };
    // Each movement starts from the slow state. One tick after it must bring back the fast
    // interval, and a quiet run must slow the timer again before the next movement.
    for (const auto& [what, move] : movements)
    {
        move();
        window.timerCallback();
        EXPECT_EQ (window.getTimerInterval(), MainWindow::refreshMilliseconds) << what;
        for (int tick = 0; tick <= MainWindow::quietRefreshesBeforeSlowing; ++tick)
            window.timerCallback();
        EXPECT_EQ (window.getTimerInterval(), MainWindow::quietRefreshMilliseconds) << what;
    }
    // Destroys the editor while desktopWindow, which holds it as a child, still exists; locals die
    // in reverse order, so desktopWindow would otherwise go first.
    open.editor.reset();
}

// Play state and host tempo are written straight into the processor's published fields and appear
// at the next refreshDisplays. A stopped host shows 'none' for the tempo; a playing host at 120
// shows it with two decimals.
TEST (MainWindow, HostStateTextStoppedAndPlaying)
{
    OpenWindow open ({});
    auto& processor = open.folder.processor;
    // OpenWindow::label matches this text against a child label's tooltip or name.
    auto& hostLabel = open.label ("The state of host sequencer");

    processor.publishedIsPlaying = false;
    open.window().refreshDisplays();
    EXPECT_EQ (hostLabel.getText(), "[Stop: host BPM 'none']");

    processor.publishedIsPlaying = true;
    processor.publishedHostBpm = 120.0f;
    open.window().refreshDisplays();
    EXPECT_EQ (hostLabel.getText(), "[Play: host BPM 120.00]");
}

// md1 is expected to be a ButtonsSetN with three buttons, and the tooltip set on the set must
// reach buttons 1 and 2 too, with the texts ST and xP.
TEST (MainWindow, TrackingModeTooltipOnTheSetAndItsLaterButtons)
{
    OpenWindow open ({});
    auto& set = dynamic_cast<kestrune::ButtonsSetN&> (open.control ("md1"));
    const juce::String expected ("Set pitch tracking mode of the modulator");

    EXPECT_EQ (set.getTooltip(), expected);
    // Stops the test here if there are fewer than three buttons, before getButton (2) is reached.
    ASSERT_EQ (set.getNumButtons(), 3);
    EXPECT_EQ (set.getButton (1).getButtonText(), "ST");
    EXPECT_EQ (set.getButton (1).getTooltip(), expected);
    EXPECT_EQ (set.getButton (2).getButtonText(), "xP");
    EXPECT_EQ (set.getButton (2).getTooltip(), expected);
}

// Starts with the scheme off (colours 0). The first theme click must change the pitch knob's
// background colour and its LookAndFeel object. The second must restore the same colour and the
// very same LookAndFeel pointer, and no parameter may move across both.
TEST (MainWindow, ColourSchemesSwitchWithoutChangingAnyParameter)
{
    OpenWindow open ({ { "lfowave", 1.0f }, { "pl1", 0.4f } }, settingsWith (0, 0));
    auto& processor = open.folder.processor;
    // Gathers the 0 to 1 value of every parameter in processor order, so the two vectors compare
    // element by element.
    const auto valuesNow = [&processor]
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    };
    const auto before = valuesNow();
    auto& pitch = open.knob ("qt1");
    auto& theme = open.button ("theme");
    MouseSimulator mouse (open.window());

    EXPECT_FALSE (theme.getToggleState());
    const auto offBackground = pitch.findColour (juce::Slider::backgroundColourId);
    auto* offLook = &pitch.getLookAndFeel();

    mouse.click (theme);
    EXPECT_TRUE (theme.getToggleState());
    EXPECT_NE (pitch.findColour (juce::Slider::backgroundColourId), offBackground);
    EXPECT_NE (&pitch.getLookAndFeel(), offLook);

    mouse.click (theme);
    EXPECT_EQ (pitch.findColour (juce::Slider::backgroundColourId), offBackground);
    EXPECT_EQ (&pitch.getLookAndFeel(), offLook);
    EXPECT_EQ (valuesNow(), before);
}

// Each row types text into the pluginbpm label's editor and closes it. The result must reach the
// transport and internalBpm, and come back in the label as 'No sync: ' with two decimals.
TEST (MainWindow, TempoFieldTakesTheLeadingNumberThroughTheTempoGuard)
{
    struct Case
    {
        const char* typed;
        double expected;
    };

    OpenWindow open ({});
    auto& processor = open.folder.processor;
    auto& field = open.label ("pluginbpm");

    // The rows expect a leading number to be taken even with text after it (140 bpm) or the
    // label's own prefix before it (No sync: 95.5). No number, an empty field and -5 must all give
    // 120, and 1e30 must stop at 1000.
    for (const auto& row : { Case { "90", 90.0 }, Case { "abc", 120.0 }, Case { "", 120.0 }, Case { "-5", 120.0 },
                             Case { "1e30", 1000.0 }, Case { "No sync: 95.5", 95.5 }, Case { "140 bpm", 140.0 } })
    {
        SCOPED_TRACE (row.typed);
        field.showEditor();
        auto* editor = field.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (row.typed, false);
        // hideEditor (false) keeps the typed contents, so the label commits the text instead of
        // discarding it.
        field.hideEditor (false);

        EXPECT_DOUBLE_EQ (processor.currentTransport().internalBpm, row.expected);
        // Checked alongside the transport copy, so both must hold the same tempo.
        EXPECT_DOUBLE_EQ (static_cast<double> (processor.internalBpm.load()), row.expected);
        EXPECT_EQ (field.getText(), "No sync: " + juce::String (row.expected, 2));
    }
}

// Every control found under a parameterTable id must carry that row's name as its title; up to
// five rows may be absent from the window. Then one arrow key up and two down must move volume1
// above and then below its start.
TEST (MainWindow, ControlsCarryTheirParameterNameAndKnobsMoveWithArrowKeys)
{
    OpenWindow open ({ { "volume1", 0.5f } });
    int attached = 0;
    for (const auto& row : parameterTable)
    {
        if (auto* control = open.window().findChildWithID (row.id))
        {
            // Table names may carry surrounding spaces, so titles are compared with the trimmed
            // name.
            EXPECT_EQ (control->getTitle(), juce::String (row.name).trim()) << row.id;
            ++attached;
        }
    }
    // Rows on the arpeggiator view are titled there.
    EXPECT_GE (attached, Param::count - 5);

    auto& gain = open.knob ("volume1");
    const auto before = open.value ("volume1");
    // keyPressed must report the key as used; one step up and two down leave the value below the
    // start whatever the step size is.
    EXPECT_TRUE (gain.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_GT (open.value ("volume1"), before);
    EXPECT_TRUE (gain.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (gain.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_LT (open.value ("volume1"), before);
}

// Ordinary knobs round to one decimal, so 0.123456 shows 0.1 and 0.66666 shows 0.7. ps1 must
// instead show the parameter's own text, which at 0.25 is -18.00 ST.
TEST (MainWindow, KnobsShowOneDecimalOrTheParametersOwnText)
{
    OpenWindow open ({ { "pl1", 0.123456f }, { "qafilter1", 0.66666f }, { "ps1", 0.25f } });
    for (const auto& [id, expected] : { std::pair { "pl1", "0.1" }, std::pair { "qafilter1", "0.7" } })
        EXPECT_EQ (open.knob (id).getTextFromValue (open.knob (id).getValue()), expected) << id;

    // A parameter with a text of its own shows that text, as the host does.
    auto* start = open.folder.processor.parameterTree.getParameter ("ps1");
    EXPECT_EQ (open.knob ("ps1").getTextFromValue (open.knob ("ps1").getValue()), start->getCurrentValueAsText());
    EXPECT_EQ (start->getCurrentValueAsText(), "-18.00 ST");
}

// ps1, pt1, pe1 and qt1 must follow one another in the window's keyboard focus order. Each step
// asks the traverser for the component after the previous id.
TEST (MainWindow, KeyboardFocusMovesAlongTheRow)
{
    OpenWindow open ({});
    auto traverser = open.window().createKeyboardFocusTraverser();
    const juce::StringArray row { "ps1", "pt1", "pe1", "qt1" };
    // Stops one short of the end, since the last id has no expected successor.
    for (int i = 0; i + 1 < row.size(); ++i)
    {
        auto* next = traverser->getNextComponent (&open.control (row[i]));
        ASSERT_NE (next, nullptr) << row[i];
        EXPECT_EQ (next->getComponentID(), row[i + 1]);
    }
}
} // namespace

// Two small knobs must show their value text (type 2 for bpfilter1 at 0.5, G6 target key for
// keyxtrack at 91) and open a popup display during a short drag.
TEST (MainWindow, SmallKnobsShowTheirValuesWhileTurned)
{
    struct Case
    {
        const char* id;
        float value;
        const char* shown;
    };

    for (const auto& c : { Case { "bpfilter1", 0.5f, "type 2" }, Case { "keyxtrack", 91.0f, "G6 target key" } })
    {
        SCOPED_TRACE (c.id);
        OpenWindow open ({ { c.id, c.value } });
        auto& knob = open.knob (c.id);
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), c.shown);

        MouseSimulator mouse (open.window());
        const auto centre = mouse.centreOf (knob);
        mouse.press (centre);
        mouse.dragTo (centre + juce::Point<int> (0, -3));
        EXPECT_NE (knob.getCurrentPopupDisplay(), nullptr) << "a value shown while dragging";
        mouse.release (centre + juce::Point<int> (0, -3));
    }

    // The filter type stands beside the knob, which keeps room to be seen.
    OpenWindow open ({ { "bpfilter1", 0.25f } });
    auto& filter = open.knob ("bpfilter1");
    const juce::Label* box = nullptr;
    for (auto* child : filter.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getText(), "type 1");
    // At least 16 pixels of the knob's width must stay outside the label.
    EXPECT_GE (filter.getWidth() - box->getWidth(), 16) << "the knob itself";
}

// In both colour schemes, with the host at 128.5 and an own tempo of 999.99, the host label must
// end at least 4 pixels before the tempo label. Each text must also fit its label once squeezed to
// the label's minimum horizontal scale.
TEST (MainWindow, HostStateAndOwnTempoStandApartEachWhole)
{
    for (const auto colours : { 1, 0 })
    {
        OpenWindow open ({}, settingsWith (0, colours));
        auto& processor = open.folder.processor;
        processor.publishedIsPlaying = true;
        processor.publishedHostBpm = 128.5f;
        processor.internalBpm = 999.99f;
        open.window().refreshDisplays();

        auto& host = open.label ("The state of host sequencer");
        auto& tempo = open.label ("pluginbpm");
        EXPECT_GE (tempo.getX() - host.getRight(), 4) << "a gap between the two";

        for (auto* label : { &host, &tempo })
        {
            // Narrowed by at most its minimum scale to fit.
            const auto room = static_cast<float> (label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth());
            EXPECT_LE (label->getFont().getStringWidthFloat (label->getText()) * label->getMinimumHorizontalScale(), room)
                << label->getText() << " in scheme " << colours;
        }
    }
}
