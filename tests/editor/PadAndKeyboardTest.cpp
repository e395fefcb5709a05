/*
 * Checks the X target menu of the 2D pad, the pad inside the window and the on-screen keyboard.
 * Pad tests open the pad with the padview switch and choose targets through xTargetChosen, as the
 * menu would. They then read back the button text, the pad's target parameters and its point. The
 * chosen target is expected to survive closing and reopening the editor on the same folder. The
 * keyboard test puts the editor in a HeadlessWindow so a press reaches a key, then destroys the
 * editor with the key held.
 */
#include "editor/MouseSimulator.h"
#include "editor/OpenWindow.h"
#include "editor/XPadTargets.h"
#include "editor/widgets/HeadlessWindow.h"
#include "editor/widgets/CustomMidiKeys.h"
#include "editor/widgets/SliderXY.h"

#include <gtest/gtest.h>

namespace
{
kestrune::SliderXY& pad (const OpenWindow& open)
{
    return dynamic_cast<kestrune::SliderXY&> (open.control ("pad"));
}

CustomMidiKeys& keyboard (const OpenWindow& open)
{
    return dynamic_cast<CustomMidiKeys&> (open.control ("keyboard"));
}

// Centre of a component in the main window's coordinates, as getComponentAt expects.
juce::Point<int> centreOf (const OpenWindow& open, juce::Component& component)
{
    return open.window().getLocalPoint (&component, component.getLocalBounds().getCentre());
}
} // namespace

TEST (XPadTargets, MenuHasAHeadingTheSixTargetsAndAGreyLineForY)
{
    // Walks the items: a section heading, six enabled targets with IDs 1 to 6, and a last line
    // with ID 9 that must be disabled. No item may be ticked.
    const auto menu = xPadTargets::makeMenu();
    juce::StringArray texts;
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.text);
        ids.add (item.itemID);
        EXPECT_FALSE (item.isTicked) << item.text;
        if (! item.isSectionHeader)
        {
            EXPECT_EQ (item.isEnabled, item.itemID >= 1 && item.itemID <= 6) << item.text;
        }
    }
    ASSERT_EQ (texts.size(), 8);
    EXPECT_EQ (texts[0], "Choose the target for X value in 2D Pad");
    EXPECT_EQ (texts[1], "X= Width (Wave Mod)");
    EXPECT_EQ (texts[6], "X= Notch filter Hz");
    EXPECT_TRUE (texts[7].startsWith ("(Y= ") && texts[7].endsWith (", always)"));
    EXPECT_EQ (ids.getLast(), 9);
}

TEST (PadInWindow, ChosenTargetDrivesThePadAndComesBackWithTheNextWindow)
{
    OpenWindow open ({ { "nfhertz", 1000.0f } });
    auto& button = open.button ("xtarget");
    EXPECT_EQ (button.getButtonText(), "X: Width");

    // Calls the menu's result handler directly; item 6 is the notch filter entry.
    open.window().xTargetChosen (6);
    EXPECT_EQ (button.getButtonText(), "X: Notch filter Hz");
    ASSERT_NE (pad (open).getXTarget(), nullptr);
    EXPECT_EQ (pad (open).getXTarget()->getParameterID(), "nfhertz");
    // The Y target stays pl1 whatever X is set to.
    EXPECT_EQ (pad (open).getYTarget()->getParameterID(), "pl1");

    // The pad writes its X to the notch frequency while held.
    MouseSimulator mouse (open.window());
    open.button ("padview").triggerClick();
    mouse.click (open.control ("padview"));
    ASSERT_TRUE (pad (open).isVisible());
    const auto before = open.value ("nfhertz");
    // Point (150, 80) in pad coordinates, mapped into the window; a click there must move nfhertz
    // away from 1000.
    mouse.click (open.window().getLocalPoint (&pad (open), juce::Point<int> (150, 80)));
    EXPECT_NE (open.value ("nfhertz"), before);

    open.editor.reset();
    // A new editor on the same folder and processor, so the target must come back from what the
    // first editor left behind.
    open.editor = open.folder.openEditor();
    EXPECT_EQ (open.button ("xtarget").getButtonText(), "X: Notch filter Hz");
    EXPECT_EQ (pad (open).getXTarget()->getParameterID(), "nfhertz");

    // A dismissed menu (Escape) keeps the target, also for the next window.
    open.window().xTargetChosen (0);
    EXPECT_EQ (open.button ("xtarget").getButtonText(), "X: Notch filter Hz");
    EXPECT_EQ (pad (open).getXTarget()->getParameterID(), "nfhertz");
    open.editor.reset();
    open.editor = open.folder.openEditor();
    EXPECT_EQ (open.button ("xtarget").getButtonText(), "X: Notch filter Hz");
}

TEST (PadInWindow, ThePointShowsWhereItsTwoParametersAre)
{
    OpenWindow open ({ { "hr1", 0.7f }, { "pl1", 0.3f }, { "qt1", 0.25f } }); // on the snap steps of Pitch
    MouseSimulator mouse (open.window());
    mouse.click (open.control ("padview"));
    ASSERT_TRUE (pad (open).isVisible());
    // Before any choice, X reads hr1 and Y reads pl1, so the point must sit at their restored
    // values.
    EXPECT_NEAR (pad (open).getXValue(), 0.7f, 1.0e-4f);
    EXPECT_NEAR (pad (open).getYValue(), 0.3f, 1.0e-4f);
    const auto& area = pad (open).getPointArea();
    EXPECT_GT (area.getCentreX(), 0.6f * static_cast<float> (pad (open).getWidth()));
    // A Y of 0.3 must land below 60% of the pad's height, so Y values grow upward on screen.
    EXPECT_GT (area.getCentreY(), 0.6f * static_cast<float> (pad (open).getHeight())) << "low Mod Mix is low on the pad";

    // Another target, and the host moving the parameters while the pad is put away.
    open.window().xTargetChosen (2);
    EXPECT_NEAR (pad (open).getXValue(), 0.25f, 1.0e-4f);
    // The pad is hidden while the host changes qt1 and pl1, then shown again; its point must have
    // caught up.
    mouse.click (open.control ("padview"));
    open.setFromHost ("qt1", 0.75f);
    open.setFromHost ("pl1", 0.8f);
    mouse.click (open.control ("padview"));
    EXPECT_NEAR (pad (open).getXValue(), 0.75f, 1.0e-4f);
    EXPECT_NEAR (pad (open).getYValue(), 0.8f, 1.0e-4f);
}

// The pad starts hidden and disabled, and its switch shows and enables it. Opening the arpeggiator
// view must turn the switch off and hide the pad again.
TEST (PadInWindow, ShownByItsSwitchAndPutAwayByTheArpeggiatorEditor)
{
    OpenWindow open ({});
    MouseSimulator mouse (open.window());
    auto& padView = open.button ("padview");
    EXPECT_FALSE (pad (open).isVisible());
    EXPECT_FALSE (pad (open).isEnabled());

    mouse.click (padView);
    EXPECT_TRUE (pad (open).isVisible());
    EXPECT_TRUE (pad (open).isEnabled());
    // getComponentAt gives the front-most child at that point, so the pad must lie above whatever
    // is under it.
    EXPECT_EQ (open.window().getComponentAt (centreOf (open, pad (open))), &pad (open)) << "in front of the envelope";

    mouse.click (padView);
    EXPECT_FALSE (pad (open).isVisible());
    EXPECT_FALSE (pad (open).isEnabled());

    mouse.click (padView);
    mouse.click (open.control ("arpview"));
    EXPECT_FALSE (padView.getToggleState());
    EXPECT_FALSE (pad (open).isVisible());
    EXPECT_FALSE (pad (open).isEnabled());
}

TEST (KeyboardInWindow, FollowsTheTargetKeyAndEndsItsNotesWhenTheWindowCloses)
{
    // The keyboard's target key must follow keyxtrack both on restore (72) and on a host change
    // (60).
    OpenWindow open ({ { "keyxtrack", 72.0f } });
    EXPECT_EQ (keyboard (open).getTargetKey(), 72);
    open.setFromHost ("keyxtrack", 60.0f);
    EXPECT_EQ (keyboard (open).getTargetKey(), 60);

    // The keyboard asks its desktop window whether the pointer is really over a key.
    HeadlessWindow desktopWindow (open.editor->getWidth(), open.editor->getHeight());
    desktopWindow.addAndMakeVisible (*open.editor);
    auto& state = open.folder.processor.keyboardState;
    auto& keys = keyboard (open);
    MouseSimulator mouse (desktopWindow);
    // The centre of key 62, mapped from keyboard to desktop window coordinates; the press must
    // turn note 62 on in channel 1 of the processor's keyboard state.
    mouse.press (desktopWindow.getLocalPoint (&keys, keys.getRectangleForKey (62).getCentre().roundToInt()));
    EXPECT_TRUE (state.isNoteOn (1, 62));

    // No release is sent before the editor is destroyed.
    open.editor.reset();
    EXPECT_FALSE (state.isNoteOn (1, 62)) << "closing the editor with a key held ends its note";
}
