// The saver window's class and DefScreenSaverProc: the saver window's messages go to the
// shared close rule (platform/screensaver/close_on_input.h).
#include "platform/screensaver/posix/saver.h"
#include "platform/screensaver/api/monitors.h"
#include "platform/screensaver/api/start.h"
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
    {
        DestroyDarkMonitors();
        PostQuitMessage(0); // ScreenSaverProc has released what it held; the loop ends
    }
    if (message == WM_NCDESTROY)
        g_window = hMainWindow = nullptr;
    return result;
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

// The shared rule decides; the window goes from the loop (WM_CLOSE), not from inside the
// input's handling, as with the Windows framework.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == platform::SaverWindow() && platform::CloseOnMessage(message, wParam, platform::ReadPointer))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // WM_CLOSE (the rule's, the window manager's close button, or the owner destroying a
    // borrowed window) destroys the window here.
    return DefWindowProcW(window, message, wParam, lParam);
}
