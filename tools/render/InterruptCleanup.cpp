/*
 * Deletes one registered file if the process gets SIGINT, SIGTERM or SIGHUP, and then lets the
 * signal end the process as it normally would. The path is copied into a fixed buffer, and a flag
 * says whether that buffer holds a complete path; this is the only state the handler and the
 * callers share. removeOnInterrupt installs the handlers once and then registers the path. forget
 * clears the flag so that a later signal deletes nothing.
 */
#include "InterruptCleanup.h"

#include <array>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace interruptCleanup
{
namespace
{
// A signal handler may only touch what needs no allocation or lock: a fixed buffer.
std::array<char, 4096> pendingPath {};
// Nonzero only while pendingPath holds a complete, terminated path.
volatile std::sig_atomic_t hasPendingPath = 0;

constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

// Restoring the default action and raising the signal again makes the process end with the
// signal's own status instead of returning from the handler.
extern "C" void removePendingFile (int signalNumber)
{
    if (hasPendingPath != 0)
        ::unlink (pendingPath.data());

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void installHandlers()
{
    // A function-local static, so the handlers are installed on the first registration only.
    static const bool installed = []
    {
        for (const auto signalNumber : handledSignals)
        {
            struct sigaction action {};
            action.sa_handler = removePendingFile;
            sigemptyset (&action.sa_mask);

            // Blocks the other two signals while the handler runs, so a second signal cannot start
            // a nested handler in the middle of an unlink.
            for (const auto other : handledSignals)
                sigaddset (&action.sa_mask, other);

            sigaction (signalNumber, &action, nullptr);
        }

        return true;
    }();

    juce::ignoreUnused (installed);
}
} // namespace

void removeOnInterrupt (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();

    // A path of 4096 bytes or more would leave no room for the terminator, so it is not registered
    // at all.
    if (std::strlen (path) >= pendingPath.size())
        return;

    installHandlers();
    // Cleared before the copy and set after it, so a signal arriving mid-copy never unlinks a
    // half-written path.
    hasPendingPath = 0;
    std::strcpy (pendingPath.data(), path);
    hasPendingPath = 1;
}

void forget()
{
    hasPendingPath = 0;
}
} // namespace interruptCleanup
