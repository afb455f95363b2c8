// The functions of ours the system code calls besides the Windows API (platform/extensions.h),
// on Windows. The Windows switches ask for no frame rate and no frame interval.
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

const char* ApplicationDataFolderFailure(HRESULT result)
{
    if (result == HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE))
        return "the application-data folder's path has 260 characters or more";
    return "no application-data folder: the shell names no Roaming folder (%APPDATA%) for this user";
}
