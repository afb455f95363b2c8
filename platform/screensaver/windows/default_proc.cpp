// DefScreenSaverProc: what the framework does with the saver window's messages that the
// system's ScreenSaverProc passes on. When input closes the saver is the shared rule's
// (platform/screensaver/close_on_input.h), which reads the messages.
#include "platform/screensaver/api/start.h"

// Window thread.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A preview reacts to no input; it goes with its parent.
    if (fChildPreview)
        return DefWindowProcW(window, message, wParam, lParam);

    // Closed through WM_CLOSE, as Windows' own framework does, when the rule says so.
    if (platform::CloseOnMessage(message, wParam, platform::ReadPointer))
        PostMessageW(window, WM_CLOSE, 0, 0);

    switch (message)
    {
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;

    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return 0;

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
