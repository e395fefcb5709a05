#pragma once

/** Lets a window open on a bare virtual display (Xvfb without a window manager).

    Such a display lacks the window-manager atoms; the framework looks them up only if they
    exist and then passes None to the server, which ends the process. This interns them first
    and keeps its connection open while it lives: a server resets, forgetting the atoms, when its
    last client leaves. Without a display it does nothing. */
class BareDisplayAtoms
{
public:
    BareDisplayAtoms();
    ~BareDisplayAtoms();

    /** True when $DISPLAY names a display this process could open. */
    bool displayAvailable() const noexcept { return connection != nullptr; }

    BareDisplayAtoms (const BareDisplayAtoms&) = delete;
    BareDisplayAtoms& operator= (const BareDisplayAtoms&) = delete;

private:
    void* connection = nullptr;
};
