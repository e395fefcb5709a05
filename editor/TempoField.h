#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The instrument's own tempo, used while the host gives none: "No sync: " and the tempo in
    effect. A double-click edits it; the typed text's leading number becomes the tempo, through
    the same guard every reader of the tempo uses, so no text can stop the clock. */
class TempoField : public juce::Label
{
public:
    /** The field writes `tempo` (a single atomic store) and calls onTempoChanged afterwards. */
    explicit TempoField (std::atomic<float>& tempo);

    /** Shows the tempo now in effect. */
    void showTempo();

    static juce::String textFor (double bpm);

    std::function<void()> onTempoChanged = [] {};

private:
    void textWasEdited() override;

    std::atomic<float>& tempo;
};
