/*
 * Runs the framework's size and ratio checks first, then moves the result so that the edges
 * opposite the dragged ones stay where the request put them.
 */
#include "ProportionalBounds.h"

void ProportionalBounds::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                      bool isStretchingBottom, bool isStretchingRight)
{
    const auto requested = bounds;
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    // A left or top drag keeps the requested right or bottom edge. For example, a request at x
    // 100, width 600, that is cut to width 500 ends at x 700 − 500 = 200.
    bounds.setPosition (isStretchingLeft ? requested.getRight() - bounds.getWidth() : requested.getX(),
                        isStretchingTop ? requested.getBottom() - bounds.getHeight() : requested.getY());
}
