// Screen size, monitors and pointer position.
#include "platform/win_user.h"
#include "platform/x11/backend.h"
#include "platform/x11/display.h"

#include <X11/extensions/Xrandr.h>

using namespace platform;

// Without a display each index gives 0, as does an index not listed here. The screen size is that
// of the one monitor Monitors() marks primary, while the virtual screen is the whole X screen
// across all monitors.
int GetSystemMetrics(int index)
{
    Display* display = x11::TheDisplay();
    if (!display)
        return 0;
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
        // With monitors spanning x 0 to 1920 and 1920 to 4480, the second one primary, SM_CXSCREEN
        // gives 4480 - 1920 = 2560 and SM_CXVIRTUALSCREEN 4480.
        for (const x11::Monitor& monitor : x11::Monitors())
            if (monitor.primary)
                return index == SM_CXSCREEN ? monitor.area.right - monitor.area.left
                                            : monitor.area.bottom - monitor.area.top;
        return 0;
    // Root window coordinates begin at 0,0, so no monitor has a negative origin here.
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVIRTUALSCREEN: return DisplayWidth(display, DefaultScreen(display));
    case SM_CYVIRTUALSCREEN: return DisplayHeight(display, DefaultScreen(display));
    case SM_CMONITORS: return int(x11::Monitors().size());
    default: return 0;
    }
}

// Gives the position in root window coordinates, the same ones Monitors() uses. On failure *point
// keeps its old value, and a null point is reported as such even when there is no display either.
BOOL GetCursorPos(LPPOINT point)
{
    Display* display = x11::TheDisplay();
    if (!point || !display)
    {
        SetLastError(point ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ::Window root, child;
    int rootX = 0, rootY = 0, x, y;
    unsigned int mask;
    bool onScreen = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    // Waiting for a reply can read events into Xlib's queue, where a poll of the socket no longer
    // sees them, so this comes before either return.
    x11::AfterRoundTrip(display);
    if (!onScreen)
    {
        SetLastError(ERROR_ACCESS_DENIED); // the pointer is on another screen
        return FALSE;
    }
    *point = POINT{rootX, rootY};
    return TRUE;
}

namespace platform
{
namespace x11
{

// With a display the list holds at least one monitor and exactly one primary, which
// GetSystemMetrics relies on; without one it is empty.
std::vector<Monitor> Monitors()
{
    Display* display = TheDisplay();
    if (!display)
        return {};
    std::vector<Monitor> monitors;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Monitors came with RandR 1.5; an older server would answer the request with an error.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5)))
    {
        int count = 0;
        XRRMonitorInfo* listed = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; listed && i < count; ++i)
        {
            const XRRMonitorInfo& m = listed[i];
            monitors.push_back({RECT{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
        }
        if (listed)
            XRRFreeMonitors(listed);
    }
    AfterRoundTrip(display);
    if (monitors.empty())
        monitors.push_back({RECT{0, 0, DisplayWidth(display, DefaultScreen(display)),
                                 DisplayHeight(display, DefaultScreen(display))},
                            true});
    // The first primary wins: flags 0,1,1 become 0,1,0, and with none set the first monitor is
    // chosen.
    bool anyPrimary = false;
    for (Monitor& monitor : monitors)
    {
        monitor.primary = monitor.primary && !anyPrimary; // one only
        anyPrimary = anyPrimary || monitor.primary;
    }
    if (!anyPrimary)
        monitors.front().primary = true;
    return monitors;
}

} // namespace x11
} // namespace platform
