// The functions of ours that the system code calls beside the Windows API: one set of
// declarations for both builds. On POSIX and X11 they are defined with the rest of the
// platform (user/, shell/, screensaver/posix/); on Windows in platform/windows/.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/win_types.h"
#endif

// The value scene set-up hands the engine as "externalWindowHandle": the native window the
// engine renders into. On Windows the HWND itself (window handles keep their value in 32
// bits, shared with 32-bit processes); on X11 the X window id. 0 for a window that does not
// exist, or a hidden window that has no native one. Any thread.
unsigned long GetNativeWindowHandle(HWND window);

// Whether the command line asked for the frame rate in a corner (XScreenSaver's -fps; the
// Windows switches have none: FALSE). Fixed before the saver window exists. Any thread.
BOOL WINAPI ScreenSaverShowsFrameRate();

// The frame timer's interval in milliseconds that the command line asks for (XScreenSaver's
// -delay, microseconds between frames), else defaultMs. Fixed before the saver window
// exists. Any thread.
UINT WINAPI ScreenSaverFrameInterval(UINT defaultMs);

// Why the application-data folder could not be used, for the start-up failure report, from
// the failure SHGetSpecialFolderLocation or SHGetPathFromIDListW led to; names where this
// platform looks for it. Any thread.
const char* ApplicationDataFolderFailure(HRESULT result);
