#pragma once

/** Handles the message thread's pending messages (timers, repaints, async calls) for the given
    time, as a host's event loop would. Does nothing off the message thread. */
void pumpMessages (int milliseconds);
