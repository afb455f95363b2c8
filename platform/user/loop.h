// Internal to the platform layer: the pieces of the message loop shared by its files.
#pragma once

#include "platform/user/thread_queue.h"

namespace platform
{

// Runs the window procedures of every message other threads sent to this one. Owner thread.
void DispatchSentMessages(ThreadQueue& queue);

// Blocks until the queue is woken, the X connection has input (when the thread has X
// windows) or timeoutMs passes (-1: no limit). Owner thread.
void WaitForWork(ThreadQueue& queue, int timeoutMs);

// The due timer matching the filter that fell due first, as WM_TIMER; when removed, the
// timer's next deadline is set one interval on, never into the past. Owner thread.
bool TakeDueTimer(ThreadQueue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove);
// Milliseconds until the next timer is due (0 when one is), -1 without timers. Owner thread.
int MillisecondsToNextTimer(ThreadQueue& queue);
void RemoveTimersOf(ThreadQueue& queue, HWND window);

// Calls the window procedure of a window of the calling thread; 0 when it is gone.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform
