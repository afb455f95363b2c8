// The POSIX side of the screen-saver framework: the run of the command line (shared logic in
// platform/screensaver/), the X11 saver window and its message loop, stop signals. main()
// hands over the system's callbacks.
#pragma once

#include "platform/win_scrnsave.h"

namespace platform
{

struct SaverCallbacks
{
    WNDPROC saverProc;                      // ScreenSaverProc
    BOOL(WINAPI* configureDialog)(HWND, UINT, WPARAM, LPARAM); // ScreenSaverConfigureDialog
    BOOL(WINAPI* registerDialogClasses)(HANDLE); // RegisterDialogClasses
    const SCREENSAVERFILES*(WINAPI* applicationFiles)(); // ScreenSaverApplicationFiles, or null: none
};

// Runs the saver as the command line asks; returns the process's exit code. Main thread,
// before any other thread exists.
int RunScreenSaver(int argc, char** argv, const SaverCallbacks& callbacks);

// Whether the command line asked for the frame rate in a corner (-fps). Set before any
// other thread starts; any thread.
bool FrameworkShowsFrameRate();

// The frame interval in milliseconds that -delay asks for, else defaultMs. Set before any
// other thread starts; any thread.
UINT FrameworkFrameInterval(UINT defaultMs);

} // namespace platform
