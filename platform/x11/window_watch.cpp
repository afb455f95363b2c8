// A display connection of the stop watcher's own, on which it hears that a borrowed window
// was destroyed. The window thread's connection is read only when that thread waits, and it
// may be busy for seconds (engine set-up, a long frame): this one is read by the watcher,
// which always waits.
#include "platform/x11/backend.h"
#include "platform/x11/display.h"

namespace platform
{
namespace x11
{

namespace
{

Display* g_watch = nullptr;
::Window g_watched = 0;
bool g_destroyed = false;

} // namespace

int OpenWindowWatch()
{
    if (g_watch)
        return ConnectionNumber(g_watch);
    if (!TheDisplay()) // XInitThreads and the process's handlers first
        return -1;
    g_watch = XOpenDisplay(nullptr);
    return g_watch ? ConnectionNumber(g_watch) : -1;
}

bool WatchWindow(unsigned long window)
{
    if (!g_watch || !window)
        return false;
    g_watched = ::Window(window);
    g_destroyed = false;
    {
        ErrorTrap trap(g_watch);
        XSelectInput(g_watch, g_watched, StructureNotifyMask);
        // Selected first, then looked for: a window destroyed in between is either not found
        // here or reported by its DestroyNotify.
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(g_watch, g_watched, &attributes) || trap.Failed())
            g_destroyed = true;
    }
    // Only now, after the trap's last round trip, which may have read the DestroyNotify into
    // the queue where no poll of the socket would see it.
    return !WatchedWindowDestroyed();
}

bool WatchedWindowDestroyed()
{
    if (!g_watch)
        return false;
    while (XPending(g_watch) > 0)
    {
        XEvent event;
        XNextEvent(g_watch, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == g_watched)
            g_destroyed = true;
    }
    return g_destroyed;
}

} // namespace x11
} // namespace platform
