// The saver window's class and DefScreenSaverProc: the X11 window's input turned into the
// shared close rule's (platform/screensaver/close_on_input.h).
#include "platform/screensaver/posix/saver.h"
#include "platform/screensaver/close_on_input.h"
#include "platform/screensaver/posix/stop_signals.h"
#include "platform/x11/backend.h"

HINSTANCE hMainInstance = nullptr;
BOOL fChildPreview = FALSE;
HWND hMainWindow = nullptr;

namespace platform
{

const WCHAR* const kSaverClass = u"WindowsScreenSaverClass";

namespace
{

WNDPROC g_saverProc = nullptr;
SaverMode g_mode = SaverMode::Window;
HWND g_window = nullptr;
CCloseOnInput g_closeRule;

bool IsBorrowed(SaverMode mode)
{
    return mode == SaverMode::Root || mode == SaverMode::WindowId || mode == SaverMode::Preview;
}

LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        g_window = window;
        hMainWindow = window;
        g_closeRule = CCloseOnInput(g_mode);
        POINT start;
        if (GetCursorPos(&start))
            g_closeRule.PointerAtStart(start.x, start.y);
        // Its owner may take it away while this thread is busy (set-up, a long frame).
        if (IsBorrowed(g_mode))
            StopWhenWindowIsDestroyed(GetNativeWindowHandle(window));
    }
    // However the saver closes, it ends within the stop limit. A borrowed window is not closed
    // by a person: its owner destroyed it (which the X event may tell before the watcher).
    if (message == WM_DESTROY)
        BeginStop(IsBorrowed(g_mode) ? "window-destroyed" : "window-closed");
    LRESULT result = g_saverProc(window, message, wParam, lParam);
    // Set-up and teardown run the engine, which may leave its own X error handler behind.
    if (message == WM_CREATE || message == WM_DESTROY)
        x11::ReclaimErrorHandler();
    if (message == WM_DESTROY)
        PostQuitMessage(0); // ScreenSaverProc has released what it held; the loop ends
    if (message == WM_NCDESTROY)
        g_window = hMainWindow = nullptr;
    return result;
}

// Closes the saver through WM_CLOSE, as the Windows framework does, when the rule says so:
// the window goes from the loop, not from inside the input's handling.
void CloseOn(HWND window, SaverInput input, unsigned key = 0, long x = 0, long y = 0)
{
    if (g_closeRule.Closes(input, key, x, y))
        PostMessageW(window, WM_CLOSE, 0, 0);
}

} // namespace

bool RegisterSaverClass(const SaverCallbacks& callbacks, SaverMode mode)
{
    g_saverProc = callbacks.saverProc;
    g_mode = mode;
    fChildPreview = mode == SaverMode::Preview ? TRUE : FALSE;
    WNDCLASSW windowClass = {};
    windowClass.style = CS_OWNDC | CS_DBLCLKS;
    windowClass.lpfnWndProc = SaverClassProc;
    windowClass.hInstance = hMainInstance;
    // Full screen hides the pointer; a window of its own shows the usual one.
    windowClass.hCursor = mode == SaverMode::Window ? LoadCursorW(nullptr, IDC_ARROW) : nullptr;
    windowClass.lpszClassName = kSaverClass;
    return RegisterClassW(&windowClass) != 0;
}

HWND SaverWindow()
{
    return g_window;
}

} // namespace platform

using namespace platform;

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == g_window)
    {
        switch (message)
        {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            CloseOn(window, SaverInput::Key, unsigned(wParam));
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            CloseOn(window, SaverInput::Button);
            break;
        case WM_MOUSEMOVE: {
            RECT rect;
            GetWindowRect(window, &rect);
            CloseOn(window, SaverInput::PointerMove, 0, rect.left + short(LOWORD(lParam)),
                    rect.top + short(HIWORD(lParam)));
            break;
        }
        default:
            break;
        }
    }
    // WM_CLOSE (the rule's, the window manager's close button, or the owner destroying a
    // borrowed window) destroys the window here.
    return DefWindowProcW(window, message, wParam, lParam);
}
