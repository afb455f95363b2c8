// Internal to the framework: the saver window's class and mode; closing on input follows the
// shared rule (platform/screensaver/close_on_input.h).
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

} // namespace platform
