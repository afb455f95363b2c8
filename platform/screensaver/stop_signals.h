// SIGTERM and SIGINT (XScreenSaver stops its display modes with SIGTERM) close the saver the
// way input does: a watcher thread turns the signal into a window message.
#pragma once

#include "platform/win_user.h"

namespace platform
{

// Blocks SIGTERM and SIGINT in the calling thread and so in every thread started after it.
// Main thread, before any other thread exists.
void BlockStopSignals();

// Starts the watcher: on the first signal it posts message (wParam = the signal) to the
// window; if the process is still there graceMs later, or a second signal comes, it ends the
// process with status 0. Main thread, after BlockStopSignals.
bool StartStopWatcher(HWND window, UINT message, DWORD graceMs);

} // namespace platform
