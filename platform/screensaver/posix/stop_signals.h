// SIGTERM and SIGINT (XScreenSaver stops its display modes with SIGTERM) close the saver the
// way input does: a watcher thread turns the signal into a window message. Once the orderly
// teardown is done the process dies by that signal, as XScreenSaver expects of a display mode.
#pragma once

#include "platform/win_user.h"

namespace platform
{

// Blocks SIGTERM and SIGINT in the calling thread and so in every thread started after it.
// Main thread, before any other thread exists.
void BlockStopSignals();

// Starts the watcher: on the first signal it notes it (StopSignal), tells the X layer that
// the borrowed window may go away now, and posts message (wParam = the signal) to the window.
// If the process is still there graceMs later, or a second signal comes, it ends the process
// by the signal without waiting any longer. Main thread, after BlockStopSignals.
bool StartStopWatcher(HWND window, UINT message, DWORD graceMs);

// The stop signal received, 0 while none has come. Any thread.
int StopSignal();

// Flushes standard output and error, restores the signal's default action and raises it in
// the calling thread: the process ends "killed by" the signal. Any thread.
[[noreturn]] void EndBySignal(int signal);

} // namespace platform
