// GetMessageW and PeekMessageW: the order of retrieval and the one poll() of a thread's loop.
#include "platform/kernel/clock.h"
#include "platform/user/loop.h"
#include "platform/user/window_table.h"
#include "platform/user/display_events.h"
#include "platform/x11/backend.h"

#include <poll.h>

#include <cerrno>

namespace platform
{

namespace
{

// While a test drives the tick source, time moves without a wake-up: look again soon.
const int kTestClockPollMs = 5;

bool IsValidFilter(HWND filter)
{
    if (!filter || filter == reinterpret_cast<HWND>(-1))
        return true;
    return FindWindow(filter) != nullptr;
}

// One pass over the sources in the order of thread_queue.h; false when nothing is there.
bool TakeNext(ThreadQueue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove)
{
    DispatchSentMessages(queue);
    if (queue.TakeQueued(out, filter, filterMin, filterMax, remove))
        return true;
    // WM_QUIT is returned whatever the message range, but only to a loop not bound to a window.
    if ((!filter || filter == reinterpret_cast<HWND>(-1)) && queue.TakeQuit(out, remove))
        return true;
    if (queue.TakePaint(out, filter, filterMin, filterMax))
        return true;
    return TakeDueTimer(queue, out, filter, filterMin, filterMax, remove);
}

// Looks at everything that may have arrived, then takes the next message.
bool Poll(ThreadQueue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove)
{
    queue.DrainWake();
    if (queue.nativeWindows.load() > 0)
        x11::PumpEvents(DisplayEvents());
    return TakeNext(queue, out, filter, filterMin, filterMax, remove);
}

} // namespace

void DispatchSentMessages(ThreadQueue& queue)
{
    while (std::shared_ptr<SentMessage> sent = queue.TakeSent())
        sent->Complete(CallWindowProcedure(sent->window, sent->message, sent->wParam, sent->lParam));
}

void WaitForWork(ThreadQueue& queue, int timeoutMs)
{
    if (IsTickSourceReplacedForTesting() && (timeoutMs < 0 || timeoutMs > kTestClockPollMs))
        timeoutMs = kTestClockPollMs;
    pollfd fds[2];
    int count = 0;
    fds[count++] = pollfd{queue.WakeDescriptor(), POLLIN, 0};
    int xfd = queue.nativeWindows.load() > 0 ? x11::ConnectionDescriptor() : -1;
    if (xfd >= 0)
        fds[count++] = pollfd{xfd, POLLIN, 0};
    while (poll(fds, nfds_t(count), timeoutMs) < 0 && errno == EINTR)
    {
    }
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target || !target->proc)
        return 0;
    return target->proc(window, message, wParam, lParam);
}

} // namespace platform

using namespace platform;

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!IsValidFilter(window))
        return -1; // ERROR_INVALID_WINDOW_HANDLE is set
    ThreadQueue& queue = *CurrentQueue();
    while (!Poll(queue, message, window, filterMin, filterMax, true))
        WaitForWork(queue, MillisecondsToNextTimer(queue));
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!message || !IsValidFilter(window))
        return FALSE;
    return Poll(*CurrentQueue(), message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
}

BOOL TranslateMessage(const MSG* message)
{
    // Key messages carry virtual-key codes only; no WM_CHAR is generated (nothing uses it).
    return message && (message->message == WM_KEYDOWN || message->message == WM_KEYUP ||
                       message->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message)
        return 0;
    if (message->message == WM_TIMER && message->lParam != 0)
    {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(message->lParam);
        proc(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (!message->hwnd)
        return 0; // a thread message has no procedure
    std::shared_ptr<Window> target = FindWindow(message->hwnd);
    if (!target)
        return 0;
    if (target->ownerThread != GetCurrentThreadId())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    LRESULT result = target->proc(message->hwnd, message->message, message->wParam, message->lParam);
    // A procedure that did not validate its window would get WM_PAINT for ever.
    if (message->message == WM_PAINT)
        target->queue->Validate(message->hwnd);
    return result;
}
