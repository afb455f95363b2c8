// Internal to the framework: the saver window's class, its mode and the rules for closing.
#pragma once

#include "platform/screensaver/command_line.h"
#include "platform/screensaver/posix/framework.h"

namespace platform
{

// The class of the saver window; its procedure passes every message to ScreenSaverProc and
// posts WM_QUIT once the window is destroyed.
extern const WCHAR* const kSaverClass;
bool RegisterSaverClass(const SaverCallbacks& callbacks, SaverMode mode);

// The saver window while it exists (set on WM_NCCREATE), else null. Window thread.
HWND SaverWindow();

// Pointer movement that closes a full-screen saver: farther than this from where it started.
const int kMoveThreshold = 10;

} // namespace platform
