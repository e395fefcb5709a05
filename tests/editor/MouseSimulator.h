#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Sends mouse events to components without a window on screen, the way the desktop would:
    the target is the component under the point (so hit tests count), with enter and exit
    when the target changes; a press's drags and its release go to the component pressed.
    Positions are in the root component's coordinates. */
class MouseSimulator
{
public:
    /** Shows the root, as a window would. */
    explicit MouseSimulator (juce::Component& rootComponent) : root (rootComponent) { root.setVisible (true); }

    void moveTo (juce::Point<int> position, juce::ModifierKeys mods = {})
    {
        auto* target = root.getComponentAt (position);
        if (target != under.getComponent())
        {
            if (auto* previous = under.getComponent())
                previous->mouseExit (eventFor (*previous, position, mods));
            under = target;
            if (target != nullptr)
                target->mouseEnter (eventFor (*target, position, mods));
        }
        else if (target != nullptr)
        {
            target->mouseMove (eventFor (*target, position, mods));
        }
    }

    void press (juce::Point<int> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        moveTo (position, mods);
        pressedAt = position;
        if (auto* target = under.getComponent())
            target->mouseDown (eventFor (*target, position, mods, clicks));
    }

    /** Moves a press to another point; the pressed component hears it wherever it goes. */
    void dragTo (juce::Point<int> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        if (auto* target = under.getComponent())
            target->mouseDrag (eventFor (*target, position, mods, 1, true));
    }

    void release (juce::Point<int> position, juce::ModifierKeys pressed = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        if (auto* target = under.getComponent())
            target->mouseUp (eventFor (*target, position, pressed, clicks));
    }

    void click (juce::Point<int> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (position, mods);
        release (position, mods);
    }

    /** Clicks the middle of a component inside the root. */
    void click (juce::Component& component, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        click (centreOf (component), mods);
    }

    /** Two clicks in a row, the second told as a double click after its release (as the desktop does). */
    void doubleClick (juce::Point<int> position)
    {
        click (position);
        press (position, juce::ModifierKeys::leftButtonModifier, 2);
        release (position, juce::ModifierKeys::leftButtonModifier, 2);
        if (auto* target = under.getComponent())
            target->mouseDoubleClick (eventFor (*target, position, juce::ModifierKeys::leftButtonModifier, 2));
    }

    /** A turn of the wheel over a point, deltaY as the desktop gives it (0.1 is about a notch). */
    void wheel (juce::Point<int> position, float deltaY, juce::ModifierKeys mods = {})
    {
        moveTo (position, mods);
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        if (auto* target = under.getComponent())
            target->mouseWheelMove (eventFor (*target, position, mods), details);
    }

    juce::Point<int> centreOf (juce::Component& component) const
    {
        return root.getLocalPoint (&component, component.getLocalBounds().getCentre());
    }

private:
    juce::MouseEvent eventFor (juce::Component& target, juce::Point<int> rootPosition, juce::ModifierKeys mods,
                               int clicks = 1, bool dragged = false)
    {
        const auto local = target.getLocalPoint (&root, rootPosition).toFloat();
        const auto downAt = target.getLocalPoint (&root, pressedAt).toFloat();
        // Every event a moment later than the last, as the framework drops repeated wheel events.
        eventTime = eventTime + juce::RelativeTime::milliseconds (1);
        return { juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &target, eventTime, downAt, eventTime, clicks, dragged };
    }

    juce::Component& root;
    juce::Component::SafePointer<juce::Component> under;
    juce::Point<int> pressedAt;
    juce::Time eventTime = juce::Time::getCurrentTime();
};
