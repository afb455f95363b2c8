// The saver window's procedure: creates the map with the window, drives it with a 16 ms
// timer (or the interval the user set: -delay, else the frame-interval setting), and
// releases it when the window goes.
#include "host/HostState.h"
#include "host/LogClaim.h"
#include "simple/Settings.h"

namespace
{
const UINT_PTR kFrameTimerId = 0;
} // namespace

Simple::CRefPtr<IMap> g_map;
UINT_PTR g_frameTimer = 0;

void CALLBACK FrameTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_map)
        g_map->RenderFrame();
}

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        StartMap(window);
        // Started whatever StartMap achieved: a saver without a map still ticks.
        // 16 ms unless the user's -delay or settings say otherwise.
        g_frameTimer =
            SetTimer(window, kFrameTimerId, ScreenSaverFrameInterval(Simple::GetFrameIntervalMs()), FrameTimerProc);
        return 1;

    case WM_DESTROY:
        g_map.Reset();
        ReleaseLogClaim(); // the log is closed with the map
        if (g_frameTimer != 0)
            KillTimer(window, kFrameTimerId);
        return 1;

    case WM_SIZE:
        // A window of our own resized by its user, or a borrowed one by its owner (a monitor
        // that changed mode): the picture follows at once.
        if (g_map)
            g_map->Resize(LOWORD(lParam), HIWORD(lParam));
        return 1;

    case WM_ERASEBKGND:
        // The engine paints the whole client area.
        return 1;

    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 1;
    }

    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

BOOL WINAPI RegisterDialogClasses(HANDLE)
{
    InitCommonControls();
    return TRUE;
}
