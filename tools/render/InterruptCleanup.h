#pragma once

#include <juce_core/juce_core.h>

/** Removes the file being written when the renderer is interrupted (Ctrl-C, SIGTERM,
    SIGHUP), so no hidden partial file of many megabytes stays behind, then ends the process
    as the signal would have. One file at a time; the handlers are installed on first use. */
namespace interruptCleanup
{
void removeOnInterrupt (const juce::File& file);

/** The file is finished or gone: an interrupt leaves it alone. */
void forget();
} // namespace interruptCleanup
