// Screen size and pointer position.
#include "platform/win_user.h"
#include "platform/x11/display.h"

using namespace platform;

int GetSystemMetrics(int index)
{
    Display* display = x11::TheDisplay();
    if (!display)
        return 0;
    switch (index)
    {
    case SM_CXSCREEN: return DisplayWidth(display, DefaultScreen(display));
    case SM_CYSCREEN: return DisplayHeight(display, DefaultScreen(display));
    default: return 0;
    }
}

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
    x11::AfterRoundTrip(display);
    if (!onScreen)
    {
        SetLastError(ERROR_ACCESS_DENIED); // the pointer is on another screen
        return FALSE;
    }
    *point = POINT{rootX, rootY};
    return TRUE;
}
