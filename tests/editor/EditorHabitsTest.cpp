// The habits of a modern synthesiser editor: fine adjustment with shift, a menu on every knob
// (type a value, reset, zoom), zoom from the background, the keyboard going through the
// controls as they are read and adjusting them, and overlays that leave nothing active under them.
#include "editor/DesktopMouse.h"
#include "editor/MouseSimulator.h"
#include "editor/OpenWindow.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
/** The menus the window would show, caught instead; each answers with the item a test chooses. */
struct CaughtMenus
{
    // Replaces the knob menu's opener, so a right-click or control-click records the menu instead
    // of showing it. The lambda captures this, so the CaughtMenus must stay where it was built for
    // as long as the window can open a menu.
    explicit CaughtMenus (MainWindow& window)
    {
        // Keeps the menu and the callback the window would call with the chosen item's id. Shown
        // counts the opens, so a test can tell one open from none.
        window.getKnobMenu().open = [this] (juce::PopupMenu menu, juce::Component&, std::function<void (int)> chosen)
        {
            last = std::move (menu);
            answer = std::move (chosen);
            ++shown;
        };
    }

    // The iterator is built with its recursive flag set, so items inside submenus, such as the
    // zoom sizes, are listed along with the top-level ones.
    juce::StringArray texts() const
    {
        juce::StringArray result;
        for (juce::PopupMenu::MenuItemIterator item (last, true); item.next();)
            result.add (item.getItem().text);
        return result;
    }

    // Matches on the start of the text, so "Type a value" finds "Type a value..." and "Reset to
    // default" finds "Reset to default (0.0 dB)". If nothing matches it throws, which fails the
    // test.
    int idOf (const juce::String& text) const
    {
        for (juce::PopupMenu::MenuItemIterator item (last, true); item.next();)
            if (item.getItem().text.startsWith (text))
                return item.getItem().itemID;
        throw std::runtime_error ("no menu item " + text.toStdString());
    }

    // Needs a menu to have been caught first; before that, answer is an empty std::function and
    // calling it throws std::bad_function_call.
    void choose (const juce::String& text) { answer (idOf (text)); }

    juce::PopupMenu last;
    std::function<void (int)> answer;
    int shown = 0;
};

// Presses at the knob's centre and drags 30 pixels up in ten 3-pixel steps, with the left button
// held throughout. It returns the change and then puts the knob back, so each measurement starts
// from the same value.
float dragChange (OpenWindow& open, const char* id, juce::ModifierKeys mods)
{
    auto& knob = open.knob (id);
    const auto before = knob.getValue();
    MouseSimulator mouse (open.window());
    const auto centre = mouse.centreOf (knob);
    const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    mouse.press (centre, held);
    for (int step = 1; step <= 10; ++step)
        mouse.dragTo (centre + juce::Point<int> (0, -3 * step), held);
    mouse.release (centre + juce::Point<int> (0, -30), held);
    const auto change = static_cast<float> (knob.getValue() - before);
    knob.setValue (before, juce::sendNotificationSync);
    return change;
}
} // namespace

TEST (EditorHabits, ShiftMovesAKnobTenTimesMoreFinely)
{
    OpenWindow open ({ { "pt1", 0.2f } });

    const auto coarse = dragChange (open, "pt1", {});
    const auto fine = dragChange (open, "pt1", juce::ModifierKeys::shiftModifier);
    // A real coarse change is needed first; a near-zero divisor would make the ratio meaningless.
    ASSERT_GT (coarse, 0.05f);
    EXPECT_NEAR (fine / coarse, 0.1f, 0.03f) << "dragging";

    auto& knob = open.knob ("pt1");
    MouseSimulator mouse (open.window());
    const auto wheelChange = [&] (juce::ModifierKeys mods)
    {
        const auto before = knob.getValue();
        mouse.wheel (mouse.centreOf (knob), 0.2f, mods);
        const auto change = knob.getValue() - before;
        knob.setValue (before, juce::sendNotificationSync);
        return change;
    };
    // Both calls restore the knob, so the unspecified order in which C++ evaluates the two
    // operands of the division does not affect the ratio.
    EXPECT_NEAR (wheelChange (juce::ModifierKeys::shiftModifier) / wheelChange ({}), 0.1, 0.03) << "the wheel";

    const auto keyChange = [&] (juce::ModifierKeys mods)
    {
        const auto before = knob.getValue();
        // Sent straight to the knob, so focus plays no part here.
        knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey, mods, 0));
        const auto change = knob.getValue() - before;
        knob.setValue (before, juce::sendNotificationSync);
        return change;
    };
    // The tolerance is tighter than for dragging or the wheel, because an arrow press moves the
    // knob by a fixed step rather than by mouse distance.
    EXPECT_NEAR (keyChange (juce::ModifierKeys::shiftModifier) / keyChange ({}), 0.1, 0.01) << "the arrow keys";
}

TEST (EditorHabits, AKnobsMenuTypesAValueInItsOwnUnitsOrResetsIt)
{
    OpenWindow open ({ { "volume1", 0.3f } });
    CaughtMenus menus (open.window());
    auto& undo = open.folder.processor.undoManager;
    MouseSimulator mouse (open.window());
    auto& gain = open.knob ("volume1");

    // A right-click must open the menu without moving the value, which the check on 0.3 below
    // confirms.
    mouse.click (mouse.centreOf (gain), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (menus.shown, 1);
    EXPECT_TRUE (menus.texts().contains ("Type a value..."));
    EXPECT_TRUE (menus.texts().contains ("Reset to default (0.0 dB)"));
    EXPECT_TRUE (menus.texts().contains ("150 %")) << "with the zoom";
    EXPECT_FLOAT_EQ (open.value ("volume1"), 0.3f) << "the click moved nothing";

    menus.choose ("Type a value");
    auto& box = open.window().getKnobMenu().getValueBox();
    ASSERT_TRUE (box.isVisible());
    // The box shows the value in the knob's own unit: a normalised 0.3 reads as -10.5 dB, and
    // typing -6 dB lands near 0.501.
    EXPECT_EQ (box.getText(), "-10.5 dB");
    box.setText ("-6 dB");
    box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (5); // the box posts its return key as a message
    EXPECT_FALSE (box.isVisible());
    EXPECT_NEAR (open.value ("volume1"), 0.501f, 0.002f);
    static_cast<void> (open.folder.processor.parameterTree.copyState()); // the tree takes it, with its undo step

    // A control-click opens it too.
    mouse.click (mouse.centreOf (gain), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (menus.shown, 2);
    menus.choose ("Reset to default");
    EXPECT_FLOAT_EQ (open.value ("volume1"), 1.0f);

    static_cast<void> (open.folder.processor.parameterTree.copyState());
    // One undo returns to the typed value rather than to 0.3, which shows the reset was recorded
    // as a separate step.
    undo.undo();
    EXPECT_NEAR (open.value ("volume1"), 0.501f, 0.002f) << "each choice is one undo step";
}

TEST (EditorHabits, ZoomFromTheBackgroundOrAKnobIsKeptForNextTime)
{
    OpenWindow open ({});
    // The 1920 by 1000 desktop leaves room for the editor at 150 %. The background is not a knob,
    // so the desktop-style mouse is used to let the framework find what lies under the pointer.
    HeadlessWindow desktop (1920, 1000);
    desktop.addAndMakeVisible (*open.editor);
    CaughtMenus menus (open.window());

    {
        DesktopMouse mouse (desktop);
        // Kept inside the block so the mouse's destructor sends a button-up event before
        // MouseSimulator is used.
        mouse.press ({ 300, 250 }, juce::ModifierKeys::rightButtonModifier); // the wave view, background
        mouse.release ({ 300, 250 }, juce::ModifierKeys::rightButtonModifier);
    }
    ASSERT_EQ (menus.shown, 1);
    EXPECT_EQ (menus.texts(), (juce::StringArray { "Zoom", "75 %", "100 %", "125 %", "150 %", "200 %" }));
    menus.choose ("150 %");
    // 150 % gives 1206 and 75 % gives 603, so 100 % is 804 wide (1206 / 1.5 = 603 / 0.75 = 804).
    EXPECT_EQ (open.editor->getWidth(), 1206);
    EXPECT_EQ (open.editor->getHeight(), 579);

    MouseSimulator mouse (open.window());
    mouse.click (mouse.centreOf (open.knob ("hr1")), juce::ModifierKeys::rightButtonModifier);
    menus.choose ("75 %");
    EXPECT_EQ (open.editor->getWidth(), 603);

    // Detached from the desktop before it is destroyed, so the desktop is not left holding a child
    // that no longer exists.
    desktop.removeChildComponent (open.editor.get());
    open.editor.reset();
    open.editor = open.folder.openEditor();
    EXPECT_EQ (open.editor->getWidth(), 603) << "the zoom is kept in the settings file";
}

namespace
{
/** The window's control a focused component belongs to, named by its id. */
juce::String controlId (juce::Component* focused, MainWindow& window)
{
    // Walks up from the focused component towards the window and returns the first non-empty
    // component id it meets; if none is found it falls back to the focused component's title.
    for (auto* c = focused; c != nullptr && c != &window; c = c->getParentComponent())
        if (c->getParentComponent() == &window || c->getComponentID().isNotEmpty())
            if (c->getComponentID().isNotEmpty())
                return c->getComponentID();
    return focused != nullptr ? focused->getTitle() : juce::String();
}

// Sent through the peer, so the framework moves the focus as it would for a real key.
void press (HeadlessWindow& desktop, juce::KeyPress key)
{
    desktop.peer().handleKeyPress (key);
}
} // namespace

TEST (EditorHabits, TabGoesThroughTheControlsAsTheyAreReadAndArrowsAdjust)
{
    // Everything that greys others is on, so that every control can take the focus.
    OpenWindow open ({ { "lfowave", 0.5f }, { "bpfilter1", 0.5f }, { "nfon", 1.0f }, { "arpon", 1.0f }, { "fxon", 1.0f }, { "pt1", 0.2f } });
    HeadlessWindow desktop (open.editor->getWidth(), open.editor->getHeight());
    desktop.addAndMakeVisible (*open.editor);
    auto& window = open.window();

    std::set<juce::Component*> expected;
    // Collects, at every depth, each component that is showing, enabled and wants keyboard focus.
    // This is the set that Tab must cover.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->isShowing() && child->isEnabled() && child->getWantsKeyboardFocus())
                expected.insert (child);
            collect (*child);
        }
    };
    collect (window);

    auto& first = open.control ("snap");
    first.grabKeyboardFocus();
    ASSERT_TRUE (first.hasKeyboardFocus (false));

    std::vector<juce::Component*> visited;
    // The first pass always runs, because the focus starts on first. The loop stops once the focus
    // comes back to first, or after 300 presses if the cycle never closes.
    for (int step = 0; step < 300 && (visited.empty() || juce::Component::getCurrentlyFocusedComponent() != &first); ++step)
    {
        visited.push_back (juce::Component::getCurrentlyFocusedComponent());
        press (desktop, juce::KeyPress (juce::KeyPress::tabKey));
    }

    // Equal sets together with equal sizes mean every control was visited exactly once.
    EXPECT_EQ (std::set<juce::Component*> (visited.begin(), visited.end()), expected) << "every control once, nothing else";
    EXPECT_EQ (visited.size(), expected.size());

    // Row by row, left to right: landmarks of each row in the order they are met.
    const juce::StringArray landmarks { "snap", "gliderate", "mwtarget", "theme", "oscfix", "ss1", "envfilter1",
                                        "ps1", "qt1", "volume1", "bpfilter1", "attack1", "velocity1",
                                        "md1", "oversmpld", "keyxtrack", "squaredenv", "velo2harmonics",
                                        "fxon", "delay", "lfoend", "lfo2quantize", "lforate", "lfowave",
                                        "shimmer", "arpon", "arprate", "arpview", "nfon", "volume2", "keyboard" };
    juce::StringArray met;
    // Keeps only the first visit to each landmark, so the order of first meetings can be compared
    // with the reading order.
    for (auto* c : visited)
        if (const auto id = controlId (c, window); landmarks.contains (id) && ! met.contains (id))
            met.add (id);
    EXPECT_EQ (met.joinIntoString (" "), landmarks.joinIntoString (" "));

    // Shift-Tab goes back the same way.
    press (desktop, juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    // From the first control, Shift-Tab lands on the last one Tab visited.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), visited.back());

    // Arrows adjust the focused knob, each press a change of its own.
    auto& time = open.knob ("pt1");
    time.grabKeyboardFocus();
    const auto before = open.value ("pt1");
    press (desktop, juce::KeyPress (juce::KeyPress::upKey));
    // One up press moves the value by 0.01, and one down press brings it back.
    EXPECT_NEAR (open.value ("pt1") - before, 0.01f, 1.0e-4f);
    press (desktop, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_NEAR (open.value ("pt1"), before, 1.0e-4f);

    // The control the keys reached is outlined, until the mouse is used.
    press (desktop, juce::KeyPress (juce::KeyPress::tabKey));
    // Lets the outline's repaint be processed before the snapshot is taken.
    pumpMessages (20);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Widened by 3 pixels so an outline drawn just outside the control is captured.
    const auto area = window.getLocalArea (focused, focused->getLocalBounds()).expanded (3);
    const auto outlined = window.createComponentSnapshot (area, true, 2.0f);
    {
        DesktopMouse mouse (desktop);
        // Clicks on the wave view; the mouse's destructor at the end of the block releases the
        // button.
        mouse.click (desktop.getLocalPoint (&window, juce::Point<int> (400, 170))); // the wave view
    }
    const auto plain = window.createComponentSnapshot (area, true, 2.0f);
    int changed = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            changed += outlined.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;
    // More changed pixels than one row plus one column of the snapshot is required, so a stray
    // pixel or two does not count as an outline.
    EXPECT_GT (changed, plain.getWidth() + plain.getHeight()) << "an outline around " << controlId (focused, window);

    desktop.removeChildComponent (open.editor.get());
}

TEST (EditorHabits, AnOpenOverlayLeavesNothingActiveUnderIt)
{
    OpenWindow open ({ { "lfowave", 0.5f }, { "bpfilter1", 0.5f } });
    MouseSimulator mouse (open.window());
    const juce::StringArray underTheArpView { "lfomix", "lfovolume", "lfoshift" };
    const juce::StringArray underThePad { "attack1", "decay1", "sustain1", "release1", "squaredenv" };
    // Controls beside each overlay must stay enabled, so the check also catches an overlay that
    // disables everything.
    const juce::StringArray beside { "lfoend", "lfoquantize", "fffilter1", "velocity1", "lforate" };

    const auto expectEnabled = [&] (const juce::StringArray& ids, bool enabled, const char* when)
    {
        for (const auto& id : ids)
            EXPECT_EQ (open.control (id).isEnabled(), enabled) << id << " " << when;
    };

    mouse.click (open.control ("arpview"));
    expectEnabled (underTheArpView, false, "under the open arpeggiator view");
    expectEnabled (beside, true, "beside the arpeggiator view");

    // A second click on the same control closes the view that the first click opened.
    mouse.click (open.control ("arpview"));
    expectEnabled (underTheArpView, true, "once the arpeggiator view is closed");

    mouse.click (open.control ("padview"));
    expectEnabled (underThePad, false, "under the 2D pad");
    expectEnabled (beside, true, "beside the 2D pad");
    mouse.click (open.control ("padview"));
    expectEnabled (underThePad, true, "once the 2D pad is put away");
}
