#include "platform/screensaver/windows/input_watch.h"
#include "platform/screensaver/close_on_input.h"

namespace platform
{
namespace
{

bool g_started = false;
POINT g_startPointer = {0, 0};
DWORD g_startInputTick = 0;
bool g_endRequested = false;
HHOOK g_boxHook = nullptr;

DWORD LastInputTick()
{
    LASTINPUTINFO info = {};
    info.cbSize = sizeof info;
    return GetLastInputInfo(&info) ? info.dwTime : g_startInputTick;
}

// The close rule's circle around where the pointer was at the start.
bool MovedFromStart(POINT now)
{
    if (!g_started)
        return false;
    long dx = now.x - g_startPointer.x, dy = now.y - g_startPointer.y;
    return dx * dx + dy * dy > long(kMoveThreshold) * kMoveThreshold;
}

bool IsEndingInput(const MSG& message)
{
    switch (message.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        return MovedFromStart(message.pt);
    default:
        return false;
    }
}

// Runs in the modal loop of every box of the thread, before the box sees the message.
LRESULT CALLBACK BoxInputHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && message && IsEndingInput(*message))
    {
        g_endRequested = true;
        // The box goes; the framework ends the saver once the system code has returned from it.
        if (HWND box = GetAncestor(message->hwnd, GA_ROOT))
            EndDialog(box, IDOK);
        return TRUE; // the box does not act on it
    }
    return CallNextHookEx(g_boxHook, code, wParam, lParam);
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
    if (MovedFromStart(now))
        return true;
    // A key or a button: the system saw input, and not a small movement.
    return LastInputTick() != g_startInputTick && now.x == g_startPointer.x && now.y == g_startPointer.y;
}

void EndOnInputInBoxes()
{
    if (!g_boxHook)
        g_boxHook = SetWindowsHookExW(WH_MSGFILTER, BoxInputHook, nullptr, GetCurrentThreadId());
}

bool EndRequested()
{
    return g_endRequested;
}

} // namespace platform
