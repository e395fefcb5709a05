#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Sends mouse events to components without a window on screen, the way the desktop would:
    the target is the component under the point (so hit tests count), with enter and exit
    when the target changes. Positions are in the root component's coordinates. */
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

    void press (juce::Point<int> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        moveTo (position, mods);
        if (auto* target = under.getComponent())
            target->mouseDown (eventFor (*target, position, mods));
    }

    void release (juce::Point<int> position, juce::ModifierKeys pressed = juce::ModifierKeys::leftButtonModifier)
    {
        if (auto* target = under.getComponent())
            target->mouseUp (eventFor (*target, position, pressed));
    }

    void click (juce::Point<int> position)
    {
        press (position);
        release (position);
    }

    /** Clicks the middle of a component inside the root. */
    void click (juce::Component& component)
    {
        click (root.getLocalPoint (&component, component.getLocalBounds().getCentre()));
    }

private:
    juce::MouseEvent eventFor (juce::Component& target, juce::Point<int> rootPosition, juce::ModifierKeys mods) const
    {
        const auto local = target.getLocalPoint (&root, rootPosition).toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &target, &target, now, local, now, 1, false };
    }

    juce::Component& root;
    juce::Component::SafePointer<juce::Component> under;
};
