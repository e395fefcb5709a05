#pragma once

#include "editor/widgets/HeadlessWindow.h"

/** Mouse input handed to a window's peer as the desktop hands it: the framework itself finds
    the component under the pointer, sends enter and exit, gives a press's drags and release to
    the component pressed, counts double clicks by their timing and tells every mouse listener
    (which MouseSimulator cannot). Positions are in the window's coordinates. */
class DesktopMouse
{
public:
    explicit DesktopMouse (HeadlessWindow& windowToUse) : window (windowToUse) {}

    ~DesktopMouse() { send (lastPosition, {}); }

    void press (juce::Point<int> position, juce::ModifierKeys keys = {})
    {
        send (position, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<int> position, juce::ModifierKeys keys = {}) { send (position, keys.withoutMouseButtons()); }

    void click (juce::Point<int> position, juce::ModifierKeys keys = {})
    {
        press (position, keys);
        release (position, keys);
    }

    void click (juce::Component& component, juce::ModifierKeys keys = {})
    {
        click (window.getLocalPoint (&component, component.getLocalBounds().getCentre()), keys);
    }

    void doubleClick (juce::Point<int> position)
    {
        click (position);
        click (position);
    }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods)
    {
        // The desktop sets the keys held before it hands an event on; the framework reads them there.
        juce::ModifierKeys::currentModifiers = mods;
        lastPosition = position;
        time += 20;
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    HeadlessWindow& window;
    juce::Point<int> lastPosition;
    juce::int64 time = juce::Time::currentTimeMillis();
};
