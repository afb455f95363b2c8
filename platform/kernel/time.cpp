// The millisecond tick count and Sleep. The tick count is the one clock of the message
// loops' timers, so a test that replaces it drives every timer of the process.
#include "platform/test_hooks.h"
#include "platform/win_kernel.h"
#include "platform/kernel/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sched.h>

namespace
{
std::atomic<TickSource> g_tickSource{nullptr};

DWORD MonotonicTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return DWORD(ms); // wraps after about 49.7 days, as on Windows
}
} // namespace

void SetTickSourceForTesting(TickSource source)
{
    g_tickSource.store(source);
}

bool IsTickSourceReplacedForTesting()
{
    return g_tickSource.load() != nullptr;
}

DWORD GetTickCount()
{
    TickSource source = g_tickSource.load();
    return source ? source() : MonotonicTicks();
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
    {
        sched_yield(); // Sleep(0) gives up the rest of the time slice, as on Windows
        return;
    }
    for (;;)
    {
        DWORD step = milliseconds == INFINITE ? 86400000u : milliseconds;
        timespec remaining{time_t(step / 1000), long(step % 1000) * 1000000L};
        while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
        {
        }
        if (milliseconds != INFINITE)
            return;
    }
}
