// Cursors: the two shapes the system loads, setting the shape over our window under the
// pointer, and hiding the pointer (ShowCursor's display count).
#include "platform/user/window_table.h"
#include "platform/x11/backend.h"
#include "platform/x11/display.h"

#include <X11/cursorfont.h>

#include <atomic>

namespace platform
{
namespace x11
{

namespace
{

struct SystemCursor
{
    unsigned int font; // X cursor font glyph
    std::atomic<unsigned long> cursor{0};
};
SystemCursor g_arrow{XC_left_ptr};
SystemCursor g_hand{XC_hand2};

std::atomic<int> g_displayCount{0}; // ShowCursor: the pointer shows while this is >= 0
std::atomic<unsigned long> g_invisible{0};
thread_local HCURSOR t_current = nullptr;

unsigned long XCursorOf(Display* display, HCURSOR handle)
{
    SystemCursor* shape = reinterpret_cast<SystemCursor*>(handle);
    if (!shape)
        return 0;
    if (!shape->cursor.load())
        shape->cursor.store(XCreateFontCursor(display, shape->font));
    return shape->cursor.load();
}

unsigned long InvisibleCursor(Display* display)
{
    if (!g_invisible.load())
    {
        static const char empty[1] = {0};
        Pixmap pixmap = XCreateBitmapFromData(display, DefaultRootWindow(display), empty, 1, 1);
        XColor black{};
        g_invisible.store(XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0));
        XFreePixmap(display, pixmap);
    }
    return g_invisible.load();
}

// Our deepest window under the pointer, or null.
HWND WindowUnderPointer(Display* display)
{
    ::Window root = DefaultRootWindow(display), current = root, child = 0;
    int rootX, rootY, x, y;
    unsigned int mask;
    HWND found = nullptr;
    while (XQueryPointer(display, current, &root, &child, &rootX, &rootY, &x, &y, &mask) && child)
    {
        current = child;
        if (HWND window = FindByNative(current))
            found = window;
    }
    AfterRoundTrip(display);
    return found;
}

} // namespace

void ApplyCursor(unsigned long window, HCURSOR cursor)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return;
    unsigned long shape = g_displayCount.load() < 0 ? InvisibleCursor(display) : XCursorOf(display, cursor);
    if (shape)
        XDefineCursor(display, ::Window(window), shape);
    else
        XUndefineCursor(display, ::Window(window));
    XFlush(display);
}

} // namespace x11
} // namespace platform

using namespace platform;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // Only the system's shapes; cursors from resources are not supported.
    if (!instance && name == IDC_ARROW)
        return reinterpret_cast<HCURSOR>(&x11::g_arrow);
    if (!instance && name == IDC_HAND)
        return reinterpret_cast<HCURSOR>(&x11::g_hand);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = x11::t_current;
    x11::t_current = cursor;
    Display* display = x11::TheDisplay();
    if (!display)
        return previous;
    HWND window = x11::WindowUnderPointer(display);
    std::shared_ptr<platform::Window> target = window ? FindWindow(window) : nullptr;
    if (target && target->ownerThread == GetCurrentThreadId() && !target->borrowed)
        x11::ApplyCursor(target->native, cursor);
    return previous;
}

int ShowCursor(BOOL show)
{
    int before = show ? x11::g_displayCount.fetch_add(1) : x11::g_displayCount.fetch_sub(1);
    int after = show ? before + 1 : before - 1;
    if ((before < 0) != (after < 0))
    {
        // Crossed between shown and hidden: re-apply to the calling thread's windows.
        for (HWND window : WindowsOfThread(GetCurrentThreadId()))
            if (std::shared_ptr<platform::Window> target = FindWindow(window))
                if (!target->borrowed)
                    x11::ApplyCursor(target->native, target->classCursor);
    }
    return after;
}
