/*
 * Tests a row of toggle buttons that stands in for a combo box. The fixture fills it with three
 * items (ids 1 to 3), lays it out 42 by 14, counts its change callbacks and binds it to the
 * processor's "md1" parameter through a combo box attachment. Parameter changes from the host must
 * light the matching button without calling back. Clicks must select an item, write the parameter
 * and call back once. Layout must split the width evenly and pass the set's tooltip to every
 * button but the first.
 */
#include "editor/widgets/ButtonsSetN.h"
#include "editor/MouseSimulator.h"
#include "engine/PlainSynthAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct TrackingModeSet : ::testing::Test
{
    TrackingModeSet()
    {
        set.addItem ("off", 1);
        set.addItem ("ST", 2);
        set.addItem ("xP", 3);
        set.setBounds (0, 0, 42, 14);
        set.onSetChange = [this] { ++callbacks; };
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.parameterTree, "md1", set);
        // The counter is cleared after the attachment is made, so any callback fired while the
        // attachment first syncs the set to the parameter is not counted.
        callbacks = 0;
    }

    juce::RangedAudioParameter& parameter() { return *processor.parameterTree.getParameter ("md1"); }

    // Reads each button's toggle state in button order, so {false, true, false} means the second
    // item is shown.
    std::vector<bool> buttonStates()
    {
        std::vector<bool> states;
        for (int i = 0; i < set.getNumButtons(); ++i)
            states.push_back (set.getButton (i).getToggleState());
        return states;
    }

    PlainSynthAudioProcessor processor;
    kestrune::ButtonsSetN set;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
    int callbacks = 0;
};

TEST_F (TrackingModeSet, MirrorsItsParameterWithoutCallingBack)
{
    // Plain value n selects the item with id n + 1: 2.0 lights the third button (id 3), 0.0 the
    // first and 1.0 the second; the order 2, 0, 1 makes every step a real change.
    for (const auto& [plain, expected] : { std::pair { 2.0f, std::vector { false, false, true } },
                                          std::pair { 0.0f, std::vector { true, false, false } },
                                          std::pair { 1.0f, std::vector { false, true, false } } })
    {
        parameter().setValueNotifyingHost (parameter().convertTo0to1 (plain));
        EXPECT_EQ (buttonStates(), expected) << plain;
    }

    // None of the three parameter-side changes may reach onSetChange.
    EXPECT_EQ (callbacks, 0);
}

TEST_F (TrackingModeSet, AClickSelectsThatItemAndCallsBackOnce)
{
    MouseSimulator mouse (set);

    // Clicking the third button selects id 3, which the attachment writes back as plain value 2.
    mouse.click (set.getButton (2));
    EXPECT_EQ (buttonStates(), (std::vector { false, false, true }));
    EXPECT_EQ (set.getSelectedId(), 3);
    EXPECT_FLOAT_EQ (processor.value (Param::md1), 2.0f);
    EXPECT_EQ (callbacks, 1);

    mouse.click (set.getButton (0));
    EXPECT_EQ (buttonStates(), (std::vector { true, false, false }));
    EXPECT_FLOAT_EQ (processor.value (Param::md1), 0.0f);
    EXPECT_EQ (callbacks, 2);
}

TEST_F (TrackingModeSet, ButtonsShareTheWidthAndCarryTheTooltipAfterTheFirst)
{
    set.setTooltip ("Set pitch tracking mode of the modulator");

    // 42 pixels over three buttons gives each 14, so the third starts at x = 28; its component ID
    // is its item id as text.
    EXPECT_EQ (set.getButton (0).getBounds(), juce::Rectangle<int> (0, 0, 14, 14));
    EXPECT_EQ (set.getButton (2).getBounds(), juce::Rectangle<int> (28, 0, 14, 14));
    EXPECT_EQ (set.getButton (2).getComponentID(), "3");

    EXPECT_EQ (set.getTooltip(), "Set pitch tracking mode of the modulator");
    // The first button carries no tooltip, while the later ones receive the set's.
    EXPECT_TRUE (set.getButton (0).getTooltip().isEmpty());
    EXPECT_EQ (set.getButton (1).getTooltip(), "Set pitch tracking mode of the modulator");
    EXPECT_EQ (set.getButton (2).getTooltip(), "Set pitch tracking mode of the modulator");
}
} // namespace
