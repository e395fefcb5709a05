#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Size limits and a fixed width-to-height ratio for the editor. The framework's constrainer
    centres a window stretched along one edge on the other axis; an editor inside a host's
    window would then move out of it (a host that makes its window wider only gave the editor
    a negative top). Here the edges that were not dragged stay where they were asked to be. */
class ProportionalBounds : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;
};
