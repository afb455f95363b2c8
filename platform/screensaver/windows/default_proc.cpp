// DefScreenSaverProc: what the framework does with the saver window's messages that the
// system's ScreenSaverProc passes on.
#include "platform/win32.h"

#include <cstdlib>

namespace
{

// A pointer that moves more than this from where it first showed ends the saver.
const int kMouseSlack = 10;

bool g_havePointer = false;
POINT g_firstPointer = {0, 0};

void Close(HWND window)
{
    PostMessageW(window, WM_CLOSE, 0, 0);
}

} // namespace

// Window thread.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A preview reacts to no input; it goes with its parent.
    if (fChildPreview)
        return DefWindowProcW(window, message, wParam, lParam);

    switch (message)
    {
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;

    case WM_MOUSEMOVE: {
        POINT now;
        if (!GetCursorPos(&now))
            return 0;
        if (!g_havePointer)
        {
            g_havePointer = true;
            g_firstPointer = now;
        }
        else if (std::abs(now.x - g_firstPointer.x) > kMouseSlack || std::abs(now.y - g_firstPointer.y) > kMouseSlack)
            Close(window);
        return 0;
    }

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        Close(window);
        return 0;

    case WM_ACTIVATEAPP:
        if (!wParam)
            Close(window);
        break;

    case WM_SYSCOMMAND:
        // No task switching, menu or second saver while this one runs.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE || (wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;

    case WM_CLOSE:
        DestroyWindow(window);
        return 0;

    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
