/*
 * Tests the pitch knobs' snap to steps and the top strip's pitch-bend and mod-wheel menus. Each
 * test goes through an OpenWindow, which holds a test folder, a processor set to the given
 * parameter values and an open editor. snapSetting writes a settings file with only glb_snp, so
 * the window opens with snap on or off. The step count of each knob is read from its interval:
 * 1/72 for Start and End, 1/24 or 1/11 for Pitch, and 0 for continuous. The tracking mode md1
 * decides which knobs are stepped when snap is off.
 */
#include "editor/MouseSimulator.h"
#include "editor/OpenWindow.h"
#include "editor/SnapSteps.h"
#include "editor/widgets/ButtonsSetN.h"

#include <gtest/gtest.h>

namespace
{
// on becomes the Value text, 1 for snap on and 0 for off.
juce::String snapSetting (int on)
{
    return "<?xml version=\"1.0\"?><ALLSETTINGS><SETTING ID=\"glb_snp\" Value=\"" + juce::String (on) + "\"/></ALLSETTINGS>";
}

/** The parameters the host was told about, with their last value. */
struct HostSpy : juce::AudioProcessorListener
{
    // Keeps only the last value reported for each parameter index, so a key is there once that
    // index has been reported.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, float> told;
};

kestrune::ButtonsSetN& trackingModeSet (const OpenWindow& open)
{
    // The cast to a reference throws std::bad_cast if md1 is some other kind of control.
    return dynamic_cast<kestrune::ButtonsSetN&> (open.control ("md1"));
}
} // namespace

TEST (Snap, RoundingPutsExactHalvesOnTheUpperStep)
{
    juce::AudioParameterFloat floatParameter ("p", "p", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f);
    // Used through its base class, the type that roundToSteps takes.
    juce::RangedAudioParameter& parameter = floatParameter;
    struct Case
    {
        float value;
        int steps;
        float expected;
    };
    // 0.5 and 2.5 steps would go down to the even step with plain rounding.
    for (const auto& row : { Case { 0.125f, 4, 0.25f }, Case { 0.625f, 4, 0.75f }, Case { 0.51f, 72, 37.0f / 72.0f },
                             Case { 0.3f, 11, 3.0f / 11.0f }, Case { 1.0f, 24, 1.0f }, Case { 0.0f, 11, 0.0f } })
    {
        parameter.setValueNotifyingHost (row.value);
        snapSteps::roundToSteps (parameter, row.steps);
        EXPECT_FLOAT_EQ (parameter.getValue(), row.expected) << row.value << " in " << row.steps;
    }
}

TEST (Snap, OpeningWithSnapOnPutsStartAndEndOnSemitonesAndTellsTheHost)
{
    // md1 at 1 is the "ST" mode, so with snap on pe1 0.2 × 72 = 14.4 becomes 14, and qt1 0.52 × 24
    // = 12.48 becomes 12.
    OpenWindow open ({ { "md1", 1.0f }, { "ps1", 0.51f }, { "pe1", 0.2f }, { "qt1", 0.52f } }, snapSetting (1));
    EXPECT_FLOAT_EQ (open.value ("ps1"), 37.0f / 72.0f);
    EXPECT_FLOAT_EQ (open.value ("pe1"), 14.0f / 72.0f);
    EXPECT_FLOAT_EQ (open.value ("qt1"), 12.0f / 24.0f);
    EXPECT_DOUBLE_EQ (open.knob ("ps1").getInterval(), 1.0 / 72.0);
    EXPECT_DOUBLE_EQ (open.knob ("qt1").getInterval(), 1.0 / 24.0);
    // The knob's text must match the parameter's own text for the rounded value.
    EXPECT_EQ (open.knob ("ps1").getTextFromValue (open.knob ("ps1").getValue()),
               open.folder.processor.parameterTree.getParameter ("ps1")->getCurrentValueAsText());

    // Reopened on an off-step value: the host hears the rounded one.
    open.editor.reset();
    open.setFromHost ("ps1", 0.51f);
    HostSpy spy;
    open.folder.processor.addListener (&spy);
    // The listener is attached only while the editor opens, so any report comes from the rounding
    // done on opening.
    open.editor = open.folder.openEditor();
    open.folder.processor.removeListener (&spy);
    ASSERT_EQ (spy.told.count (Param::ps1), 1u);
    EXPECT_FLOAT_EQ (spy.told[Param::ps1], 37.0f / 72.0f);
}

TEST (Snap, StepsFollowTheSwitchAndTheTrackingMode)
{
    // Knob intervals as steps (0 continuous): Start, Pitch after each action.
    OpenWindow open ({ { "md1", 2.0f }, { "ps1", 0.51f }, { "qt1", 0.3f } }, snapSetting (0));
    const auto steps = [&] (const char* id)
    {
        const auto interval = open.knob (id).getInterval();
        // An interval of 0 means continuous. Otherwise the step count is 1/interval rounded, e.g.
        // 1/72 gives 72.
        return interval > 0.0 ? juce::roundToInt (1.0 / interval) : 0;
    };

    // Snap off in "xP": only Pitch is on the ratio table, rounded at once.
    EXPECT_EQ (steps ("ps1"), 0);
    // In "xP" Pitch uses 11 steps even with snap off, so 0.3 is rounded at once to 3/11.
    EXPECT_EQ (steps ("qt1"), 11);
    EXPECT_FLOAT_EQ (open.value ("qt1"), 3.0f / 11.0f);
    EXPECT_FLOAT_EQ (open.value ("ps1"), 0.51f);

    // "ST" from the host, snap still off: everything continuous.
    open.setFromHost ("md1", 1.0f);
    EXPECT_EQ (steps ("ps1"), 0);
    EXPECT_EQ (steps ("qt1"), 0);

    // The snap switch on: semitones for all three, values rounded.
    MouseSimulator mouse (open.window());
    // Turning snap on rounds qt1 0.3 × 24 = 7.2 down to 7/24 and ps1 0.51 up to 37/72.
    mouse.click (open.control ("snap"));
    EXPECT_EQ (steps ("ps1"), 72);
    EXPECT_EQ (steps ("pe1"), 72);
    EXPECT_EQ (steps ("qt1"), 24);
    EXPECT_FLOAT_EQ (open.value ("ps1"), 37.0f / 72.0f);
    EXPECT_FLOAT_EQ (open.value ("qt1"), 7.0f / 24.0f);

    // "off" by a click on its button: only Pitch becomes continuous.
    mouse.click (trackingModeSet (open).getButton (0));
    EXPECT_FLOAT_EQ (open.value ("md1"), 0.0f);
    EXPECT_EQ (steps ("ps1"), 72);
    EXPECT_EQ (steps ("qt1"), 0);

    // Switching snap off moves nothing.
    open.setFromHost ("qt1", 0.4f);
    mouse.click (open.control ("snap"));
    EXPECT_EQ (steps ("ps1"), 0);
    EXPECT_FLOAT_EQ (open.value ("ps1"), 37.0f / 72.0f);
    EXPECT_FLOAT_EQ (open.value ("qt1"), 0.4f);

    // The switch's state is what the next window starts with.
    open.editor.reset();
    // The switch state was written when the previous editor closed.
    open.editor = open.folder.openEditor();
    EXPECT_FALSE (open.button ("snap").getToggleState());
}

TEST (Snap, PitchTextTakesTheFormatOfTheNewMode)
{
    OpenWindow open ({ { "md1", 1.0f }, { "qt1", 0.75f } }, snapSetting (0));
    auto& pitch = open.knob ("qt1");
    auto* parameter = open.folder.processor.parameterTree.getParameter ("qt1");
    // The text is compared after each change of md1, so it must follow the mode without the knob
    // moving.
    for (const auto mode : { 2.0f, 0.0f, 1.0f })
    {
        open.setFromHost ("md1", mode);
        EXPECT_EQ (pitch.getTextFromValue (pitch.getValue()), parameter->getCurrentValueAsText()) << mode;
    }
}

TEST (TopStripMenus, PitchBendAndModWheelBoxesShowTheirParameters)
{
    OpenWindow open ({ { "mwtarget", 44.0f } });
    auto& pitchBend = dynamic_cast<juce::ComboBox&> (open.control ("pbrange"));
    auto& modWheel = dynamic_cast<juce::ComboBox&> (open.control ("mwtarget"));

    EXPECT_EQ (pitchBend.getNumItems(), 12);
    EXPECT_EQ (pitchBend.getText(), "5");
    // Pitch-bend item IDs equal the parameter values, so ID 12 gives 12.
    pitchBend.setSelectedId (12, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (open.value ("pbrange"), 12.0f);

    EXPECT_EQ (modWheel.getText(), "mix");
    open.setFromHost ("mwtarget", 0.0f);
    EXPECT_EQ (modWheel.getText(), "Start");
    // Mod-wheel item IDs are the parameter value plus one, so ID 29 gives 28. The trailing space
    // in "Rate xN " is part of the name.
    modWheel.setSelectedId (29, juce::sendNotificationSync);
    EXPECT_EQ (modWheel.getText(), "Rate xN ");
    EXPECT_FLOAT_EQ (open.value ("mwtarget"), 28.0f);
    EXPECT_EQ (modWheel.getTooltip(), "Set ModWheel (CC1) target");
}

TEST (TopStripMenus, ModWheelMenuOpensInSixColumnsByGroup)
{
    OpenWindow open ({});
    auto& modWheel = dynamic_cast<juce::ComboBox&> (open.control ("mwtarget"));

    juce::StringArray columnStarts;
    bool newColumn = true;
    int items = 0;
    // The iterator walks every item in order. An item with shouldBreakAfter ends a column, so the
    // item after it starts the next one.
    for (juce::PopupMenu::MenuItemIterator it (*modWheel.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        // Each item's ID is its table index plus one, and its text is that entry's name.
        EXPECT_EQ (item.itemID, items + 1);
        EXPECT_EQ (item.text, juce::String (parameterTable[static_cast<size_t> (items)].name));
        ++items;
        if (newColumn)
            columnStarts.add (item.text);
        newColumn = item.shouldBreakAfter;
    }
    // All 45 entries are listed, so value 44, the "mix" shown earlier, is the last.
    EXPECT_EQ (items, 45);
    EXPECT_EQ (columnStarts, juce::StringArray ({ "Start", "A", "KeyNum", "Rate arp", "LFO", "delay" }));
}
