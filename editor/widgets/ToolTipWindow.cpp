/*
 * Returns no tip while tips are disabled, while another process is in front, while any mouse
 * button is held or a source drags, or while a modal component blocks the target; otherwise the
 * component's own tooltip.
 */
#include "ToolTipWindow.h"

myToolTipWindow::myToolTipWindow (juce::Component* parent, bool enabledFlag)
    : juce::TooltipWindow (parent, delayMilliseconds), enabled (enabledFlag)
{
}

juce::String myToolTipWindow::getTipFor (juce::Component& component)
{
    if (! enabled || ! isHostApplicationActive() || isMouseButtonDown())
        return {};

    // A component that is not a tooltip client gets an empty tip.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        if (! component.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}

bool myToolTipWindow::isHostApplicationActive() const
{
    return juce::Process::isForegroundProcess();
}

bool myToolTipWindow::isMouseButtonDown() const
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return true;

    // The modifier flags follow events; a source that is still dragging is the surer sign.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            return true;

    return false;
}
