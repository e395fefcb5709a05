/*
 * Tests how the tooltip window decides whether to show a component's tooltip, calling getTipFor
 * through a subclass that fixes whether the host application counts as active. A tip comes back
 * only when the window is enabled, the application is active, no mouse button is held and no modal
 * component is open; otherwise, and for a component with no tooltip, the result is empty. Held
 * buttons are faked by overwriting JUCE's global current modifiers for one scope, which restores
 * them on exit.
 */
#include "editor/widgets/ToolTipWindow.h"

#include <gtest/gtest.h>

namespace
{
/** The tooltip window with the active application under the test's control. */
class TestTips : public myToolTipWindow
{
public:
    TestTips (bool enabledFlag, bool applicationActive) : myToolTipWindow (nullptr, enabledFlag), active (applicationActive) {}

protected:
    // Replaces the real check with the value given at construction, so both outcomes can be
    // tested.
    bool isHostApplicationActive() const override { return active; }

private:
    bool active;
};

/** Sets the desktop's mouse buttons for one scope. */
struct ScopedButtons
{
    // Saves the global modifiers before overwriting them; the destructor puts them back so later
    // tests see the real state.
    explicit ScopedButtons (juce::ModifierKeys buttons) : saved (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = buttons;
    }

    ~ScopedButtons() { juce::ModifierKeys::currentModifiers = saved; }

    juce::ModifierKeys saved;
};

TEST (ToolTipWindow, ShowsATipOnlyWhenItMakesSense)
{
    struct Row
    {
        const char* what;
        bool enabled, active, buttonHeld, blockedByModal;
        const char* expected;
    };

    for (const auto& row : { Row { "all clear", true, true, false, false, "Cutoff of the filter" },
                             Row { "disabled", false, true, false, false, "" },
                             Row { "another application active", true, false, false, false, "" },
                             Row { "mouse button held", true, true, true, false, "" },
                             Row { "modal box open", true, true, false, true, "" } })
    {
        TestTips tips (row.enabled, row.active);
        juce::Component window;
        juce::TextButton control;
        control.setTooltip ("Cutoff of the filter");
        window.addAndMakeVisible (control);

        juce::Component dialog;
        // The dialog becomes the current modal component, and the control outside it is then
        // blocked.
        if (row.blockedByModal)
            dialog.enterModalState (false);

        {
            // Scoped so the buttons are restored before the modal state is cleared.
            const ScopedButtons buttons (row.buttonHeld ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys());
            EXPECT_EQ (tips.getTipFor (control), juce::String (row.expected)) << row.what;
        }

        // Leaves modal state so the next row starts without a modal component.
        if (row.blockedByModal)
            dialog.exitModalState (0);
    }
}

TEST (ToolTipWindow, ComponentWithoutTooltipGivesNothing)
{
    TestTips tips (true, true);
    juce::Component plain;
    EXPECT_EQ (tips.getTipFor (plain), juce::String());
}

TEST (ToolTipWindow, EveryMouseButtonCounts)
{
    TestTips tips (true, true);
    juce::TextButton control;
    control.setTooltip ("Gain");

    // Left, right and middle buttons each suppress the tip.
    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                               juce::ModifierKeys::middleButtonModifier })
    {
        const ScopedButtons buttons { juce::ModifierKeys (button) };
        EXPECT_EQ (tips.getTipFor (control), juce::String()) << button;
    }

    // A modifier key with no button held does not suppress the tip.
    const ScopedButtons keysOnly { juce::ModifierKeys (juce::ModifierKeys::shiftModifier) };
    EXPECT_EQ (tips.getTipFor (control), "Gain");
}
} // namespace
