// The saver window's class and DefScreenSaverProc: closing on input, by mode.
#include "platform/screensaver/posix/saver.h"
#include "platform/x11/backend.h"

HINSTANCE hMainInstance = nullptr;
BOOL fChildPreview = FALSE;

namespace platform
{

const WCHAR* const kSaverClass = u"WindowsScreenSaverClass";

namespace
{

WNDPROC g_saverProc = nullptr;
SaverMode g_mode = SaverMode::Window;
HWND g_window = nullptr;
bool g_startKnown = false;
POINT g_start{};

LRESULT CALLBACK SaverClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        g_window = window;
        g_startKnown = GetCursorPos(&g_start) != FALSE;
    }
    LRESULT result = g_saverProc(window, message, wParam, lParam);
    // Set-up and teardown run the engine, which may leave its own X error handler behind.
    if (message == WM_CREATE || message == WM_DESTROY)
        x11::ReclaimErrorHandler();
    if (message == WM_DESTROY)
        PostQuitMessage(0); // ScreenSaverProc has released what it held; the loop ends
    if (message == WM_NCDESTROY)
        g_window = nullptr;
    return result;
}

bool IsBorrowed(SaverMode mode)
{
    return mode == SaverMode::Root || mode == SaverMode::WindowId || mode == SaverMode::Preview;
}

// Full screen: a pointer movement closes the saver once it has gone farther than the
// threshold from where the pointer was when the saver started.
bool MovedFarEnough(HWND window, LPARAM lParam)
{
    RECT rect;
    GetWindowRect(window, &rect);
    POINT now{rect.left + short(LOWORD(lParam)), rect.top + short(HIWORD(lParam))};
    if (!g_startKnown)
    {
        g_start = now;
        g_startKnown = true;
        return false;
    }
    long dx = now.x - g_start.x, dy = now.y - g_start.y;
    return dx * dx + dy * dy > long(kMoveThreshold) * kMoveThreshold;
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
    if (window == g_window && !IsBorrowed(g_mode))
    {
        bool fullScreen = g_mode == SaverMode::FullScreen;
        bool close = false;
        switch (message)
        {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            close = fullScreen || wParam == 'Q' || wParam == VK_ESCAPE;
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            close = fullScreen;
            break;
        case WM_MOUSEMOVE:
            close = fullScreen && MovedFarEnough(window, lParam);
            break;
        default:
            break;
        }
        if (close)
        {
            DestroyWindow(window);
            return 0;
        }
    }
    // WM_CLOSE (the window manager's close button, or the owner destroying a borrowed window)
    // destroys the window here.
    return DefWindowProcW(window, message, wParam, lParam);
}
