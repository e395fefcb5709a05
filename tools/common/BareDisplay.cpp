/*
 * Opens an X connection only when DISPLAY is set and non-empty, makes sure each listed atom name
 * exists on that server, and holds the connection until destruction.
 */
#include "BareDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

BareDisplayAtoms::BareDisplayAtoms()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
        return;

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // With False as the third argument each name is created if absent; the returned atoms are
    // discarded.
    for (const auto* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                              "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL" })
        XInternAtom (display, atom, False);

    // Waits until the server has handled every intern request before the constructor returns.
    XSync (display, False);
    // Set only after every step succeeds, so displayAvailable stays false after either early
    // return.
    connection = display;
}

BareDisplayAtoms::~BareDisplayAtoms()
{
    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));
}
