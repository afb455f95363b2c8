// Input that ends a full-screen saver outside the saver window's own messages.
#include "platform/screensaver/windows/input_watch.h"
#include "platform/screensaver/api/monitors.h"
#include "platform/screensaver/close_on_input.h"
#include "platform/win32.h"

namespace platform
{
namespace
{

bool g_started = false;
POINT g_startPointer = {0, 0};
DWORD g_startInputTick = 0;
HHOOK g_boxHook = nullptr;
HHOOK g_coverHook = nullptr;

DWORD LastInputTick()
{
    LASTINPUTINFO info = {};
    info.cbSize = sizeof info;
    return GetLastInputInfo(&info) ? info.dwTime : g_startInputTick;
}

// Runs in the modal loop of every box of the thread, before the box sees the message; the
// shared rule reads it, with the pointer where the message says.
LRESULT CALLBACK BoxInputHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    auto pointer = [message](long* x, long* y) {
        *x = message->pt.x, *y = message->pt.y;
        return true;
    };
    if (code == MSGF_DIALOGBOX && message && CloseOnBoxInput(message->message, message->wParam, pointer))
    {
        // The box goes; the framework ends the saver once the system code has returned from it.
        if (HWND box = GetAncestor(message->hwnd, GA_ROOT))
            EndDialog(box, IDOK);
        return TRUE; // the box does not act on it
    }
    return CallNextHookEx(g_boxHook, code, wParam, lParam);
}

// A box about to be activated while the saver window is still hidden (an error during
// set-up): the saver window covers its monitor first, in black, the other monitors go dark,
// and the box shows above it.
LRESULT CALLBACK CoverHook(int code, WPARAM wParam, LPARAM lParam)
{
    HWND activated = reinterpret_cast<HWND>(wParam), cover = hMainWindow;
    if (code == HCBT_ACTIVATE && cover && activated != cover && IsWindow(cover) && !IsWindowVisible(cover))
    {
        ShowWindow(cover, SW_SHOWNA);
        ShowDarkMonitorsSoon(); // after the box's activation
        RECT area;
        GetClientRect(cover, &area);
        if (HDC dc = GetDC(cover))
        {
            FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(cover, dc);
        }
    }
    return CallNextHookEx(g_coverHook, code, wParam, lParam);
}

} // namespace

void StartWatchingInput()
{
    g_started = GetCursorPos(&g_startPointer) != FALSE;
    LASTINPUTINFO info = {};
    info.cbSize = sizeof info;
    g_startInputTick = GetLastInputInfo(&info) ? info.dwTime : 0;
}

bool InputSinceStart()
{
    POINT now;
    if (!g_started || !GetCursorPos(&now))
        return false;
    if (MovedBeyondThreshold(g_startPointer.x, g_startPointer.y, now.x, now.y))
        return true;
    // A key or a button: the system saw input, and not a small movement.
    return LastInputTick() != g_startInputTick && now.x == g_startPointer.x && now.y == g_startPointer.y;
}

void EndOnInputInBoxes()
{
    if (!g_boxHook)
        g_boxHook = SetWindowsHookExW(WH_MSGFILTER, BoxInputHook, nullptr, GetCurrentThreadId());
}

void CoverScreenUnderBoxes()
{
    if (!g_coverHook)
        g_coverHook = SetWindowsHookExW(WH_CBT, CoverHook, nullptr, GetCurrentThreadId());
}

} // namespace platform
