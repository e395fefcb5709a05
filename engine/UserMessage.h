#pragma once

#include <juce_core/juce_core.h>

/** Tells the user about a file problem without ever blocking the caller.
    With a display and a running message thread the text appears in an asynchronous
    message box without icon; otherwise (headless hosts, renders, tests) it goes to the log. */
void showUserMessage (const juce::String& title, const juce::String& message);

/** True when a message box can be shown: a display exists and we are on the message thread. */
bool canShowMessageBox();
