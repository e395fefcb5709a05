#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune
{
/** The 2D pad: one point in a square drives two parameters while the mouse holds it. The
    horizontal position goes to the X target, the vertical one (up is high) to the Y target.

    Its 40 ms timer runs while a press lasts and writes both values as normalised values. A press is
    one host gesture on both targets and one undo step, however many writes it makes; the
    position at release is written once more so that a quick click is not lost.

    "Held" is the pad's own pressed state, set by mouseDown and cleared by mouseUp. The pointer
    needs no separate check: the framework sends a press's drags and its release to the
    component that was pressed, wherever the pointer goes, and the point is clamped into the
    pad. Hiding, disabling or destroying the pad ends a press as a release would, without the
    extra write. Message thread only. */
class SliderXY : public juce::Component,
                 public juce::Timer
{
public:
    /** Transactions go to undoManager, which may be null and must outlive the pad. */
    explicit SliderXY (juce::UndoManager* undoManager = nullptr);
    ~SliderXY() override;

    /** Called by the window with the parameter index chosen for X; empty until the window sets it. */
    std::function<void (int parameterIndex)> targetCallback;

    /** The two parameters written; either may be null, and then nothing is written. Outside a
        press the point moves to where the two are now, as it does whenever the pad is shown. */
    void setTargets (juce::RangedAudioParameter* xTarget, juce::RangedAudioParameter* yTarget);

    /** X target = row parameterIndex mod 57 of the parameter table, Y target = "pl1", both
        looked up in tree; one that is missing is left empty. */
    void setTargetsFrom (juce::AudioProcessorValueTreeState& tree, int parameterIndex);

    juce::RangedAudioParameter* getXTarget() const noexcept { return xTarget; }
    juce::RangedAudioParameter* getYTarget() const noexcept { return yTarget; }

    /** Normalised 0..1. */
    float getXValue() const noexcept { return xValue; }
    float getYValue() const noexcept { return yValue; }

    juce::Point<float> getPointCentre() const noexcept { return pointCentre; }
    juce::Rectangle<float> getPointArea() const noexcept { return pointArea; }
    float getPointSize() const noexcept { return pointSize; }
    float getPulseLevel() const noexcept { return pulseLevel; }
    bool isPressed() const noexcept { return pressed; }

    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour getPointColour() const noexcept { return pointColour; }

    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;
    void enablementChanged() override;

private:
    void movePointTo (juce::Point<float> position);
    void placePointFromValues();
    void followTargets();
    void writeValues();
    void beginGesture();
    void endGesture();
    void endPress();
    void breathe();
    void repaintPoint();

    juce::UndoManager* undoManager = nullptr;
    juce::RangedAudioParameter* xTarget = nullptr;
    juce::RangedAudioParameter* yTarget = nullptr;
    // The parameters whose gesture is open, so a target swapped mid-press still gets its end.
    juce::RangedAudioParameter* gestureX = nullptr;
    juce::RangedAudioParameter* gestureY = nullptr;

    float xValue = 0.0f, yValue = 0.0f;
    juce::Point<float> pointCentre;
    juce::Rectangle<float> pointArea;
    float pointSize = 1.0f;
    float pointMargin = 0.5f;

    bool pressed = false;
    float pulseLevel = 0.0f;
    bool pulseRising = true;

    juce::Colour backgroundColour, referenceColour, outlineColour, pointColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderXY)
};
} // namespace kestrune
