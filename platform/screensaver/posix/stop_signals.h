// How the saver stops: SIGTERM and SIGINT (XScreenSaver stops its display modes with
// SIGTERM), the borrowed window destroyed by its owner, or the window closed. A watcher
// thread takes the signals and watches the borrowed window on a display connection of its
// own, so it hears of a stop whatever the window thread is doing, and turns it into a window
// message. From the start of a stop the saver draws no frame, and it ends within kStopLimitMs:
// by the orderly teardown (the window destroyed, the map released, the log closed) when the
// window thread gets there in time, else the watcher ends the process itself. A process
// stopped by a signal dies by it, as XScreenSaver expects of a display mode.
#pragma once

#include "platform/win_user.h"

namespace platform
{

// The longest a stop may take, from the moment the saver hears of it to its end.
const DWORD kStopLimitMs = 250;

// Blocks SIGTERM and SIGINT in the calling thread and so in every thread started after it.
// Main thread, before any other thread exists.
void BlockStopSignals();

// Starts the watcher, which posts message to window when a stop comes (wParam = the signal,
// 0 when the borrowed window was destroyed). A second signal ends the process at once.
// Main thread, after BlockStopSignals.
bool StartStopWatcher(HWND window, UINT message);

// Watches a window someone else owns: when it is destroyed the saver stops (status 0 unless
// a signal comes too). Window thread, once the window is adopted.
void StopWhenWindowIsDestroyed(unsigned long native);

// A stop that starts on the window thread (the saver window being destroyed: closed, or a
// borrowed one gone): from now on the stop limit runs. cause names it in the report. Nothing
// happens when a stop is already under way. Any thread.
void BeginStop(const char* cause);

// A frame is drawn between BeginFrame and EndFrame; BeginFrame returns false, and no frame may
// be drawn, once a stop is under way. A borrowed window destroyed while a frame is being drawn
// ends the saver at once: the GL driver sizes its buffers from the window and, with the window
// gone, allocates and clears hundreds of megabytes before the frame could end. Window thread.
bool BeginFrame();
void EndFrame();

// The stop signal received, 0 while none has come. Any thread.
int StopSignal();

// Waits up to ms for a stop signal; true when one has come. Any thread.
bool WaitForStopSignal(DWORD ms);

// The orderly end, once the saver window is gone and the map released: when a stop is under
// way, reports it (VOTESCAPE_STOP_REPORT) and ends the process, by the signal that stopped
// it or else with status; otherwise returns. Main thread.
void FinishStop(int status);

// Flushes standard output and error, restores the signal's default action and raises it in
// the calling thread: the process ends "killed by" the signal. Any thread.
[[noreturn]] void EndBySignal(int signal);

} // namespace platform
