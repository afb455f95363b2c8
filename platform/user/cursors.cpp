// The cursor functions of the window layer: the system's shapes, the shape over our window
// under the pointer, and ShowCursor's display count (the pointer shows while it is 0 or more).
#include "platform/user/window_table.h"
#include "platform/x11/backend.h"

#include <atomic>

namespace
{

std::atomic<int> g_displayCount{0};
thread_local HCURSOR t_current = nullptr;

// Our deepest window under the pointer, or null.
HWND WindowUnderPointer()
{
    HWND found = nullptr;
    for (unsigned long native : platform::x11::WindowsUnderPointer())
        if (HWND window = platform::FindByNative(native))
            found = window;
    return found;
}

} // namespace

using namespace platform;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // Only the system's shapes; cursors from resources are not supported.
    HCURSOR cursor = instance ? nullptr : x11::SystemCursor(name);
    if (!cursor)
        SetLastError(ERROR_INVALID_PARAMETER);
    return cursor;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = t_current;
    t_current = cursor;
    if (!x11::Available())
        return previous;
    HWND window = WindowUnderPointer();
    std::shared_ptr<platform::Window> target = window ? FindWindow(window) : nullptr;
    if (target && target->ownerThread == GetCurrentThreadId() && !target->borrowed)
        x11::ApplyCursor(target->native, cursor);
    return previous;
}

int ShowCursor(BOOL show)
{
    int before = show ? g_displayCount.fetch_add(1) : g_displayCount.fetch_sub(1);
    int after = show ? before + 1 : before - 1;
    if ((before < 0) != (after < 0))
    {
        // Crossed between shown and hidden: re-apply to the calling thread's windows.
        x11::HidePointer(after < 0);
        for (HWND window : WindowsOfThread(GetCurrentThreadId()))
            if (std::shared_ptr<platform::Window> target = FindWindow(window))
                if (!target->borrowed)
                    x11::ApplyCursor(target->native, target->classCursor);
    }
    return after;
}
