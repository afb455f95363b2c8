// The Windows build of the system's one API header: the real Windows SDK headers of
// MinGW-w64, and the functions of ours the system code calls besides them.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the SDK's macros
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>
#include <scrnsave.h>

// The value scene set-up hands the engine as "externalWindowHandle": on Windows the HWND
// itself. Window handles keep their value in 32 bits (they are shared with 32-bit
// processes), so unsigned long holds them. 0 for a window that does not exist. Any thread.
unsigned long GetNativeWindowHandle(HWND window);

// Whether the command line asked for the frame rate in a corner. The Windows command line
// has no such switch: always FALSE. Any thread.
BOOL WINAPI ScreenSaverShowsFrameRate();

// The frame timer's interval in milliseconds that the command line asks for (XScreenSaver's
// -delay). The Windows command line has no such option: always defaultMs. Any thread.
UINT WINAPI ScreenSaverFrameInterval(UINT defaultMs);

// Why the application-data folder (the user's Roaming folder) could not be used, for the
// start-up failure report, from the failure the shell gave. Any thread.
const char* ApplicationDataFolderFailure(HRESULT result);
