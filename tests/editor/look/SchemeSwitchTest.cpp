/*
 * Checks that switching the colour scheme changes only looks and never a parameter value. A
 * component builds one control per parameter in a 12-column grid and attaches each one to the
 * processor's parameter tree. The test sets random values and applies the two schemes twice. After
 * each switch it hands the knobs their look and background, then repaints. Finally it compares
 * every parameter value, and the undo history, with what they were before.
 */
#include "editor/look/LookAndFeelSet.h"
#include "editor/widgets/ButtonsSetN.h"
#include "editor/widgets/ClickToggle.h"
#include "editor/widgets/SliderKnob.h"
#include "engine/PlainSynthAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** Every parameter on a control of the window's kinds, attached as the window attaches them. */
struct AttachedControls : juce::Component
{
    explicit AttachedControls (PlainSynthAudioProcessor& processor)
    {
        setBounds (0, 0, 804, 385);
        auto& tree = processor.parameterTree;

        // Cells sit 66 apart across and 70 down in rows of 12, e.g. index 13 lands at (66, 70).
        for (int index = 0; index < Param::count; ++index)
        {
            const auto id = juce::String (parameterTable[static_cast<size_t> (index)].id);
            const auto cell = juce::Rectangle<int> (index % 12 * 66, index / 12 * 70, 60, 62);

            // One parameter becomes a three-way button set, three become toggles and all others
            // become knobs; only knobs are recorded, with knobs and knobRows kept at matching
            // indices.
            if (index == Param::md1)
            {
                auto* set = new kestrune::ButtonsSetN();
                set->addItem ("off", 1);
                set->addItem ("ST", 2);
                set->addItem ("xP", 3);
                comboAttachments.add (new juce::AudioProcessorValueTreeState::ComboBoxAttachment (tree, id, *set));
                add (set, cell.withHeight (14));
            }
            else if (index == Param::ss1 || index == Param::fxon || index == Param::arpon)
            {
                auto* toggle = new kestrune::ClickToggle (id);
                buttonAttachments.add (new juce::AudioProcessorValueTreeState::ButtonAttachment (tree, id, *toggle));
                add (toggle, cell.withHeight (14));
            }
            else
            {
                auto* knob = new kestrune::SliderKnob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
                sliderAttachments.add (new juce::AudioProcessorValueTreeState::SliderAttachment (tree, id, *knob));
                knobs.add (knob);
                knobRows.add (index);
                add (knob, cell);
            }
        }
    }

    // Knobs are taken off the look they were given, which belongs to a look set outside this
    // component.
    ~AttachedControls() override
    {
        for (auto* knob : knobs)
            knob->setLookAndFeel (nullptr);

        // Attachments are cleared here, while every control they are attached to still exists.
        sliderAttachments.clear();
        comboAttachments.clear();
        buttonAttachments.clear();
    }

    // controls owns the control; adding it as a child does not transfer ownership.
    void add (juce::Component* control, juce::Rectangle<int> bounds)
    {
        controls.add (control);
        addAndMakeVisible (control);
        control->setBounds (bounds);
    }

    juce::OwnedArray<juce::Component> controls;
    juce::Array<kestrune::SliderKnob*> knobs;
    juce::Array<int> knobRows;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
};

std::vector<float> parameterValues (PlainSynthAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

TEST (SchemeSwitch, BothSchemesApplyWithoutChangingAnyParameter)
{
    PlainSynthAudioProcessor processor;
    // A fixed seed gives the same parameter values on every run.
    juce::Random random (11);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    // The history is cleared after the random setup, so canUndo at the end reports only changes
    // made while the schemes were applied.
    processor.undoManager.clearUndoHistory();

    kestrune::LookAndFeelSet looks;
    AttachedControls window (processor);
    window.setLookAndFeel (&looks.windowLook);
    const auto before = parameterValues (processor);

    for (const auto schemeOn : { false, true, false, true })
    {
        looks.applyScheme (schemeOn);
        // Each knob gets the rotary look of the scheme just applied and, when knobBackground gives
        // one, its own background colour.
        for (int i = 0; i < window.knobs.size(); ++i)
        {
            window.knobs[i]->setLookAndFeel (&looks.rotaryLook());
            if (const auto colour = looks.knobBackground (window.knobRows[i]))
                window.knobs[i]->setColour (juce::Slider::backgroundColourId, *colour);
        }
        // Notifying every child of the look change and painting a 1.5x snapshot runs the repaint
        // path, so a control that wrote back to its parameter while redrawing would show up in the
        // comparison below.
        window.sendLookAndFeelChange();
        (void) window.createComponentSnapshot (window.getLocalBounds(), true, 1.5f);

        EXPECT_EQ (parameterValues (processor), before) << "scheme " << schemeOn;
        EXPECT_EQ (&window.knobs.getFirst()->getLookAndFeel(), &looks.rotaryLook());
        EXPECT_EQ (window.findColour (juce::Slider::thumbColourId), looks.palette()[kestrune::Palette::defaultFill]);
    }

    EXPECT_FALSE (processor.undoManager.canUndo());
    window.setLookAndFeel (nullptr);
}
} // namespace
