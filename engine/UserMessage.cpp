/*
 * A message box is shown only on the message thread, with a display server on Linux and BSD, and
 * with a primary display; otherwise the title and text go to the log.
 */
#include "UserMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool canShowMessageBox()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // Without a display server a message box would fail or hang a headless host.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        && juce::SystemStats::getEnvironmentVariable ("WAYLAND_DISPLAY", {}).isEmpty())
        return false;
   #endif

    // Without a primary display, the text also goes to the log.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void showUserMessage (const juce::String& title, const juce::String& message)
{
    if (canShowMessageBox())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message);
    else
        juce::Logger::writeToLog (title + ": " + message);
}
