#pragma once

#include "editor/widgets/SliderKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace kestrune
{
/** The panel with the arpeggiator's secondary settings: Mode, Velo Pattern, Rate xN, ST jump
    and Flam or Swing, each a name label over a small slider attached to its parameter. Mode
    and Velo Pattern show words instead of numbers. The Flam or Swing slider is kept hidden;
    its name stays on the panel. */
class ArpView : public juce::Component
{
public:
    /** The five settings, in the order the panel builds them. */
    enum Setting
    {
        mode,
        velocityPattern,
        rateMultiplier,
        flamOrSwing,
        semitoneJump,
        numSettings
    };

    /** Attaches every slider to its parameter in the tree; without a tree (or a parameter the
        tree does not know) the slider works unattached. */
    explicit ArpView (juce::AudioProcessorValueTreeState* parameters);
    ~ArpView() override;

    SliderKnob& getSlider (Setting setting) noexcept;
    juce::Label& getLabel (Setting setting) noexcept;

    /** The words the Mode and Velo Pattern sliders show for a value. */
    static juce::String modeText (double value);
    static juce::String velocityPatternText (double value);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    class SettingSlider;

    juce::Colour backgroundColour() const;

    std::array<std::unique_ptr<juce::Label>, numSettings> labels;
    std::array<std::unique_ptr<SettingSlider>, numSettings> sliders;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numSettings> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpView)
};
} // namespace kestrune
