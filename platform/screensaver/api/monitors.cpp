// The monitors of a full-screen run.
#include "platform/screensaver/api/monitors.h"
#include "platform/screensaver/api/start.h"

namespace platform
{

namespace
{

const WCHAR kDarkClass[] = TEXT("VotescapeDarkMonitor");
// The windows MakeDarkMonitors created. An entry may outlive its window, which is why showing and
// destroying ask IsWindow first. Main thread.
std::vector<HWND> g_dark;

ScreenArea AreaOf(const RECT& rect)
{
    ScreenArea area;
    area.left = rect.left, area.top = rect.top, area.right = rect.right, area.bottom = rect.bottom;
    return area;
}

// data is the address of the vector in SystemMonitors. A monitor whose details cannot be read is
// left out, and TRUE is returned all the same, because FALSE would stop the enumeration before the
// remaining monitors.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    MONITORINFO info = {};
    // GetMonitorInfoW needs the structure's size filled in before the call.
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
    {
        DisplayMonitor listed;
        listed.area = AreaOf(info.rcMonitor);
        listed.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        reinterpret_cast<std::vector<DisplayMonitor>*>(data)->push_back(listed);
    }
    return TRUE;
}

// A dark window asked to show itself from the message loop (ShowDarkMonitorsSoon).
const UINT kShowSoon = WM_USER + 1;

// Input over a dark monitor is the saver's input: the saver window closes by the rule.
LRESULT CALLBACK DarkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kShowSoon)
    {
        // ShowDarkMonitors may have shown the window while this message was still queued.
        if (!IsWindowVisible(window))
            ShowWindow(window, SW_SHOWNA);
        return 0;
    }
    if (CloseOnMessage(message, wParam, ReadPointer) && hMainWindow)
        PostMessageW(hMainWindow, WM_CLOSE, 0, 0);
    if (message == WM_SETCURSOR)
    {
        // A null cursor hides the pointer over the dark window, and returning TRUE keeps
        // DefWindowProcW from choosing a cursor afterwards.
        SetCursor(nullptr);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

std::vector<DisplayMonitor> SystemMonitors()
{
    std::vector<DisplayMonitor> monitors;
    // A failed enumeration may have listed some monitors already; an empty list is better than a
    // partial one, since the layout then falls back to the virtual screen.
    if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors)))
        monitors.clear();
    return monitors;
}

FullScreenLayout SystemFullScreenLayout()
{
    ScreenArea screen;
    screen.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    screen.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The metrics give a width and a height, not edges, and the origin is negative when a monitor
    // lies left of or above the primary one: left -1920 with width 3840 gives right 1920.
    screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return LayOutFullScreen(SystemMonitors(), screen);
}

void MakeDarkMonitors(const std::vector<ScreenArea>& areas, HBRUSH background, DWORD exStyle)
{
    if (areas.empty())
        return;
    WNDCLASSW darkClass = {};
    darkClass.lpfnWndProc = DarkProc;
    darkClass.hInstance = hMainInstance;
    darkClass.hCursor = nullptr;
    darkClass.hbrBackground = background;
    darkClass.lpszClassName = kDarkClass;
    RegisterClassW(&darkClass); // already there from an earlier call: the same class
    // An area whose window cannot be created is skipped, so g_dark may hold fewer windows than
    // there are areas.
    for (const ScreenArea& area : areas)
        if (HWND dark = CreateWindowExW(exStyle, kDarkClass, TEXT(""), WS_POPUP, int(area.left), int(area.top),
                                        int(area.Width()), int(area.Height()), nullptr, nullptr, hMainInstance,
                                        nullptr))
            g_dark.push_back(dark);
}

void ShowDarkMonitors()
{
    // SW_SHOWNA shows a window without activating it, so the active window keeps the keyboard.
    for (HWND dark : g_dark)
        if (IsWindow(dark) && !IsWindowVisible(dark))
            ShowWindow(dark, SW_SHOWNA);
}

void ShowDarkMonitorsSoon()
{
    for (HWND dark : g_dark)
        PostMessageW(dark, kShowSoon, 0, 0);
}

void DestroyDarkMonitors()
{
    std::vector<HWND> dark;
    // The list is emptied before the first window goes, so code that runs during DestroyWindow
    // finds no half-destroyed list, and a second call does nothing.
    dark.swap(g_dark);
    for (HWND window : dark)
        if (IsWindow(window))
            DestroyWindow(window);
}

} // namespace platform
