// The functions of ours the system code calls besides the Windows API.
#include "platform/win32.h"

unsigned long GetNativeWindowHandle(HWND window)
{
    if (!IsWindow(window))
        return 0;
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window));
}

BOOL WINAPI ScreenSaverShowsFrameRate()
{
    return FALSE;
}

UINT WINAPI ScreenSaverFrameInterval(UINT defaultMs)
{
    return defaultMs;
}
