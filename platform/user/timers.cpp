// Window timers. They live with the owner thread's queue and are never queued: the loop
// generates WM_TIMER for a due timer when nothing else is waiting.
#include "platform/user/loop.h"
#include "platform/user/window_table.h"

namespace platform
{

namespace
{
// As on Windows: shorter intervals are raised to 10 ms. A zero interval would make the
// loop spin.
const UINT kMinimumInterval = 10;
const UINT kMaximumInterval = 0x7FFFFFFF;

bool IsDue(DWORD due, DWORD now)
{
    return int32_t(now - due) >= 0; // survives the wrap of the tick count
}
} // namespace

bool TakeDueTimer(ThreadQueue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove)
{
    // A child destroyed by another thread could not remove its timers; drop them here.
    auto& timers = queue.timers;
    for (auto it = timers.begin(); it != timers.end();)
        it = IsWindow(it->window) ? it + 1 : timers.erase(it);

    DWORD now = GetTickCount();
    Timer* earliest = nullptr;
    for (Timer& timer : timers)
    {
        if (!IsDue(timer.due, now))
            continue;
        MSG candidate{};
        candidate.hwnd = timer.window;
        candidate.message = WM_TIMER;
        if (!MatchesFilter(candidate, filter, filterMin, filterMax))
            continue;
        if (!earliest || int32_t(timer.due - earliest->due) < 0)
            earliest = &timer;
    }
    if (!earliest)
        return false;
    *out = MSG{};
    out->hwnd = earliest->window;
    out->message = WM_TIMER;
    out->wParam = earliest->id;
    out->lParam = reinterpret_cast<LPARAM>(earliest->proc);
    out->time = now;
    if (remove)
    {
        DWORD next = earliest->due + earliest->interval;
        earliest->due = IsDue(next, now) ? now + earliest->interval : next;
    }
    return true;
}

int MillisecondsToNextTimer(ThreadQueue& queue)
{
    DWORD now = GetTickCount();
    int soonest = -1;
    for (const Timer& timer : queue.timers)
    {
        int wait = IsDue(timer.due, now) ? 0 : int(timer.due - now);
        if (soonest < 0 || wait < soonest)
            soonest = wait;
    }
    return soonest;
}

void RemoveTimersOf(ThreadQueue& queue, HWND window)
{
    auto& timers = queue.timers;
    for (auto it = timers.begin(); it != timers.end();)
        it = it->window == window ? timers.erase(it) : it + 1;
}

} // namespace platform

using namespace platform;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC timerProc)
{
    if (!window)
    {
        SetLastError(ERROR_INVALID_PARAMETER); // thread timers are not supported
        return 0;
    }
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target)
        return 0;
    if (target->ownerThread != GetCurrentThreadId())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (milliseconds < kMinimumInterval)
        milliseconds = kMinimumInterval;
    if (milliseconds > kMaximumInterval)
        milliseconds = kMaximumInterval;

    ThreadQueue& queue = *CurrentQueue();
    DWORD due = GetTickCount() + milliseconds;
    for (Timer& timer : queue.timers)
        if (timer.window == window && timer.id == id)
        {
            timer.interval = milliseconds;
            timer.proc = timerProc;
            timer.due = due;
            return id ? id : 1;
        }
    queue.timers.push_back(Timer{window, id, milliseconds, timerProc, due});
    queue.Wake(); // a loop already waiting must shorten its wait
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target)
        return FALSE;
    if (target->ownerThread != GetCurrentThreadId())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto& timers = CurrentQueue()->timers;
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->window == window && it->id == id)
        {
            timers.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
