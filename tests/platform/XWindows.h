// What the X11 tests ask the server directly about a window.
#pragma once

#include <X11/Xlib.h>

namespace support
{

// Whether the window still exists on the server; a destroyed one's error is swallowed.
inline bool WindowExists(Display* x, Window window)
{
    XWindowAttributes attributes;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Status ok = XGetWindowAttributes(x, window, &attributes);
    XSync(x, False);
    XSetErrorHandler(previous);
    return ok != 0;
}

} // namespace support
