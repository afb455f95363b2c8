// Internal to the platform layer: a window on an X window that someone else owns (XScreenSaver's
// window, the root window, a preview). It is checked, followed in size, and never destroyed:
// DestroyWindow sends the usual messages and frees only our handle.
#pragma once

#include "platform/win_user.h"

namespace platform
{

// Creates a window of the class on the borrowed X window, at its size and screen position,
// with WM_NCCREATE and WM_CREATE as CreateWindowExW sends them. Null with
// ERROR_INVALID_WINDOW_HANDLE when the X window does not exist. Calling thread becomes the owner.
HWND CreateBorrowedWindowW(LPCWSTR className, unsigned long native, LPVOID param);

} // namespace platform
