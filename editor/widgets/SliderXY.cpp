/*
 * Maps a point on a pad to two normalised parameter values: x goes to the first target, and y,
 * inverted so up is higher, to the second. A press begins an undo transaction and a change gesture
 * and starts a timer that writes the values and animates the point's pulse. Release writes once
 * more and ends both, and hiding or disabling the pad mid-press ends the press the same way.
 * Outside a press the point follows the parameters when the pad becomes visible or its targets
 * change.
 */
#include "SliderXY.h"

#include "common/ParameterTable.h"

namespace kestrune
{
namespace
{
constexpr int tickMilliseconds = 40;
constexpr float pointSizeOfWidth = 0.1f;
constexpr float verticalKeySteps = 5.0f;
constexpr float horizontalKeySteps = 24.0f;
constexpr float pulseStart = 0.01f;
constexpr float pulseGrowth = 1.6f;
constexpr float pointOutlineWidth = 2.0f;
// The point stays visible at rest and brightens as it breathes.
constexpr float restingPointAlpha = 0.4f;
} // namespace

SliderXY::SliderXY (juce::UndoManager* undoManagerToUse)
    : undoManager (undoManagerToUse)
{
    setOpaque (true);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    lookAndFeelChanged();
    placePointFromValues();
}

SliderXY::~SliderXY()
{
    stopTimer();
    endGesture();
}

void SliderXY::setTargets (juce::RangedAudioParameter* newXTarget, juce::RangedAudioParameter* newYTarget)
{
    // Any open gesture belongs to the old targets, so it ends first. During a press the new pair
    // gets a fresh gesture; otherwise the point jumps to the new targets' values.
    endGesture();
    xTarget = newXTarget;
    yTarget = newYTarget;
    if (pressed)
        beginGesture();
    else
        followTargets();
}

void SliderXY::followTargets()
{
    if (xTarget == nullptr || yTarget == nullptr)
        return;

    xValue = xTarget->getValue();
    yValue = yTarget->getValue();
    placePointFromValues();
    repaint();
}

void SliderXY::setTargetsFrom (juce::AudioProcessorValueTreeState& tree, int parameterIndex)
{
    // The double modulo wraps negative indices too, so index -1 selects the last table row. The y
    // target is always the pl1 parameter.
    const auto row = ((parameterIndex % Param::count) + Param::count) % Param::count;
    setTargets (tree.getParameter (parameterTable[static_cast<size_t> (row)].id),
                tree.getParameter (parameterTable[Param::pl1].id));
}

void SliderXY::resized()
{
    // The point's diameter is a tenth of the width, so a 200-pixel pad has a 20-pixel point kept
    // 10 pixels from each edge.
    pointSize = pointSizeOfWidth * (float) getWidth();
    pointMargin = 0.5f * pointSize;
    placePointFromValues();
}

void SliderXY::placePointFromValues()
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // Value 0 puts the centre at the near margin and 1 at the far margin. y is flipped, so 1 is at
    // the top.
    movePointTo ({ pointMargin + xValue * (width - pointSize), pointMargin + (1.0f - yValue) * (height - pointSize) });
}

void SliderXY::movePointTo (juce::Point<float> position)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // jmax keeps the bounds in order on a pad narrower than its point.
    const auto x = juce::jmax (pointMargin, juce::jmin (width - pointMargin, position.x));
    const auto y = juce::jmax (pointMargin, juce::jmin (height - pointMargin, position.y));

    pointCentre = { x, y };
    pointArea = juce::Rectangle<float> (pointSize, pointSize).withCentre (pointCentre);

    // Values from the unclamped position: a pointer at or past an edge gives exactly 0 or 1.
    const auto travelX = width - pointSize;
    const auto travelY = height - pointSize;
    // On a 200-wide pad, a pointer at x = 110 gives (110 - 10) / 180, about 0.556. A pad no wider
    // than its point gives 0.
    xValue = travelX > 0.0f ? juce::jlimit (0.0f, 1.0f, (position.x - pointMargin) / travelX) : 0.0f;
    yValue = travelY > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (position.y - pointMargin) / travelY) : 0.0f;
}

void SliderXY::mouseDown (const juce::MouseEvent& e)
{
    // Drags re-enter here, so the transaction, gesture and timer start only on the first call of a
    // press.
    if (! pressed)
    {
        pressed = true;
        // The tick does nothing between presses, so it runs only during one: an idle window
        // wakes nobody.
        startTimer (tickMilliseconds);
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();
        beginGesture();
    }

    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    movePointTo (e.position);
    // Every move restarts the pulse from its low point.
    pulseLevel = pulseStart;
    pulseRising = true;
    repaint();
}

void SliderXY::mouseDrag (const juce::MouseEvent& e)
{
    // Drags count only after a real move, and then reuse mouseDown's positioning.
    if (pressed && e.mouseWasDraggedSinceMouseDown())
        mouseDown (e);
}

void SliderXY::mouseUp (const juce::MouseEvent&)
{
    if (! pressed)
        return;

    // The last position reaches the parameters even when the click was shorter than a tick.
    writeValues();
    endPress();
}

void SliderXY::endPress()
{
    pressed = false;
    stopTimer();
    endGesture();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    pulseLevel = 0.0f;
    repaintPoint();
}

void SliderXY::visibilityChanged()
{
    if (pressed && ! isVisible())
        endPress();
    else if (! pressed && isVisible())
        followTargets(); // the point shows where its parameters are now
}

void SliderXY::enablementChanged()
{
    if (pressed && ! isEnabled())
        endPress();
}

bool SliderXY::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    // Up and down cross the travel in five steps, left and right in twenty-four.
    const auto verticalStep = ((float) getHeight() - pointSize) / verticalKeySteps;
    const auto horizontalStep = ((float) getWidth() - pointSize) / horizontalKeySteps;
    const auto code = key.getKeyCode();

    juce::Point<float> step;
    if (code == juce::KeyPress::upKey)
        step = { 0.0f, -verticalStep };
    else if (code == juce::KeyPress::downKey)
        step = { 0.0f, verticalStep };
    else if (code == juce::KeyPress::leftKey)
        step = { -horizontalStep, 0.0f };
    else if (code == juce::KeyPress::rightKey)
        step = { horizontalStep, 0.0f };
    else
        return false;

    // Keys move the point and its values but write nothing to the parameters; only a press's timer
    // and its release do that.
    movePointTo (pointCentre + step);
    repaint();
    return true;
}

void SliderXY::timerCallback()
{
    if (! pressed)
        return;

    writeValues();
    pointColour = getLookAndFeel().findColour (juce::Slider::thumbColourId);
    breathe();
    repaintPoint();
}

void SliderXY::writeValues()
{
    if (xTarget == nullptr || yTarget == nullptr)
        return;

    xTarget->setValueNotifyingHost (xValue);
    yTarget->setValueNotifyingHost (yValue);
}

void SliderXY::beginGesture()
{
    if (xTarget == nullptr || yTarget == nullptr)
        return;

    gestureX = xTarget;
    gestureY = yTarget;
    gestureX->beginChangeGesture();
    // Both targets may be the same parameter. It then gets a single begin, matched by a single end
    // in endGesture.
    if (gestureY != gestureX)
        gestureY->beginChangeGesture();
}

void SliderXY::endGesture()
{
    // The gesture pointers, not the current targets, decide what to end, so targets swapped
    // mid-press still get their gestures closed.
    if (gestureX == nullptr)
        return;

    gestureX->endChangeGesture();
    if (gestureY != gestureX)
        gestureY->endChangeGesture();
    gestureX = gestureY = nullptr;
}

void SliderXY::breathe()
{
    if (pulseRising)
    {
        // A colour change mid-press zeroes the level, which growth alone would never leave.
        if (pulseLevel <= 0.0f)
            pulseLevel = pulseStart;
        // Growing by 1.6 from 0.01 reaches 1 after ten ticks, about 400 ms at 40 ms a tick.
        // Halving then falls below 0.01 in seven ticks.
        pulseLevel *= pulseGrowth;
        if (pulseLevel >= 1.0f)
        {
            pulseLevel = 1.0f;
            pulseRising = false;
        }
    }
    else
    {
        pulseLevel *= 0.5f;
        if (pulseLevel < pulseStart)
            pulseRising = true;
    }
}

void SliderXY::repaintPoint()
{
    // Expanded by the outline width so the stroked edge, which reaches past the point's area, is
    // repainted too.
    repaint (pointArea.expanded (pointOutlineWidth).getSmallestIntegerContainer());
}

void SliderXY::lookAndFeelChanged()
{
    auto& look = getLookAndFeel();
    const auto track = look.findColour (juce::Slider::trackColourId);
    // Each channel is scaled to five sevenths in integer arithmetic, so 140 becomes 100.
    const auto darker = [] (juce::uint8 component) { return (juce::uint8) (component * 5 / 7); };
    backgroundColour = juce::Colour (darker (track.getRed()), darker (track.getGreen()), darker (track.getBlue()), (juce::uint8) 255);
    referenceColour = look.findColour (juce::Slider::rotarySliderFillColourId);
    outlineColour = look.findColour (juce::Slider::rotarySliderOutlineColourId);
    pointColour = look.findColour (juce::Slider::thumbColourId);
    // Zeroing the pulse makes breathe restart it from pulseStart on the next tick.
    pulseLevel = 0.0f;
    repaint();
}

void SliderXY::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto width = area.getWidth();
    const auto height = area.getHeight();

    g.fillAll (backgroundColour);

    g.setColour (referenceColour);
    constexpr float referenceWidth = 0.5f;
    for (const auto fraction : { 0.25f, 0.5f, 0.75f })
    {
        g.drawLine (width * fraction, 0.0f, width * fraction, height, referenceWidth);
        g.drawLine (0.0f, height * fraction, width, height * fraction, referenceWidth);
    }
    g.drawLine (0.0f, 0.0f, width, height, referenceWidth);
    g.drawLine (0.0f, height, width, 0.0f, referenceWidth);

    g.setColour (juce::Colour (0xff111111));
    g.drawRect (area, 1.0f);

    g.setColour (pointColour.withMultipliedAlpha (0.5f));
    g.drawLine (pointCentre.x, 0.0f, pointCentre.x, height, 1.0f);
    g.drawLine (0.0f, pointCentre.y, width, pointCentre.y, 1.0f);

    // Alpha runs from 0.4 at rest to full at pulse 1. At pulse 0.5 it is 0.7.
    g.setColour (pointColour.withMultipliedAlpha (restingPointAlpha + (1.0f - restingPointAlpha) * pulseLevel));
    g.fillEllipse (pointArea);
    g.setColour (outlineColour);
    g.drawEllipse (pointArea, pointOutlineWidth);
}
} // namespace kestrune
