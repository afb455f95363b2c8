// DefScreenSaverProc: what the framework does with the saver window's messages that the
// system's ScreenSaverProc passes on. When input closes the saver is the shared rule's
// (platform/screensaver/close_on_input.h); this turns the messages into its input.
#include "platform/screensaver/windows/saver_window.h"
#include "platform/screensaver/close_on_input.h"
#include "platform/win32.h"

namespace platform
{

namespace
{

CCloseOnInput g_closeRule{SaverMode::Preview};

// Closes the saver through WM_CLOSE, as Windows' own framework does, when the rule says so.
void CloseOn(HWND window, SaverInput input, unsigned key = 0, long x = 0, long y = 0)
{
    if (g_closeRule.Closes(input, key, x, y))
        PostMessageW(window, WM_CLOSE, 0, 0);
}

} // namespace

void StartCloseOnInput(SaverMode mode)
{
    g_closeRule = CCloseOnInput(mode);
    POINT now;
    if (GetCursorPos(&now))
        g_closeRule.PointerAtStart(now.x, now.y);
}

} // namespace platform

using platform::SaverInput;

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
        if (GetCursorPos(&now))
            platform::CloseOn(window, SaverInput::PointerMove, 0, now.x, now.y);
        return 0;
    }

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        platform::CloseOn(window, SaverInput::Key, unsigned(wParam));
        return 0;

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        platform::CloseOn(window, SaverInput::Button);
        return 0;

    case WM_ACTIVATEAPP:
        if (!wParam)
            platform::CloseOn(window, SaverInput::Deactivated);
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
