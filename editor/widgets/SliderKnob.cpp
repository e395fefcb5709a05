/*
 * Overrides the slider's mouse, wheel and key handling to add a fine mode while shift is held, and
 * a menu click. Dragging feeds the base slider a followed pointer that adds up scaled movements,
 * so pressing or releasing shift mid-drag continues from where the knob is rather than jumping to
 * the real pointer.
 */
#include "SliderKnob.h"

namespace kestrune
{
void SliderKnob::mouseDown (const juce::MouseEvent& e)
{
    // A menu click is remembered until mouseUp, so the drag and release that follow it are
    // swallowed too.
    menuClick = (e.mods.isPopupMenu() || e.mods.isCtrlDown()) && onMenuRequest != nullptr;
    if (menuClick)
    {
        onMenuRequest();
        return;
    }

    lastPointer = followedPointer = e.position;
    juce::Slider::mouseDown (e);
}

void SliderKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (menuClick)
        return;

    followedPointer += (e.position - lastPointer) * (e.mods.isShiftDown() ? fineFactor : 1.0f);
    lastPointer = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (followedPointer));
}

void SliderKnob::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (menuClick, false))
        return;

    juce::Slider::mouseUp (e.withNewPosition (followedPointer));
}

void SliderKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto turned = wheel;
    if (e.mods.isShiftDown())
    {
        turned.deltaX *= fineFactor;
        turned.deltaY *= fineFactor;
    }
    juce::Slider::mouseWheelMove (e, turned);
}

bool SliderKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    if (! up && ! down)
        return juce::Slider::keyPressed (key);

    const auto& mods = key.getModifiers();
    // Steps only with no modifier or with shift alone; any other combination is left unhandled.
    if (mods.isAnyModifierKeyDown() && mods != juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        return false;

    // A step of the knob's interval, or a hundredth of its range; with shift a tenth of that,
    // never below the interval.
    const auto interval = getInterval();
    // With interval 0 on a 0..1 range the step is 0.01, or 0.001 with shift. With interval 0.05,
    // shift gives max(0.05, 0.005), which is 0.05.
    const auto coarse = interval > 0.0 ? interval : (getMaximum() - getMinimum()) * 0.01;
    const auto step = mods.isShiftDown() ? juce::jmax (interval, coarse * fineFactor) : coarse;

    const ScopedDragNotification gesture (*this);
    setValue (getValue() + (up ? step : -step), juce::sendNotificationSync);
    return true;
}
} // namespace kestrune
