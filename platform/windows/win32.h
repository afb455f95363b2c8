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

// Ours: GetNativeWindowHandle, ScreenSaverShowsFrameRate, ScreenSaverFrameInterval,
// ApplicationDataFolderFailure.
#include "platform/extensions.h"
