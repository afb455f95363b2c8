/*
 * A thread waits on a condition variable until the destructor disarms it or the limit passes, with
 * both flags guarded by one mutex. The destructor joins the thread, so the captured this outlives
 * its use.
 */
#include "tests/support/Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace support
{

CWatchdog::CWatchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry)
{
    m_thread = std::thread([this, limit, onExpiry = std::move(onExpiry)] {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // The predicate covers spurious wake-ups and a disarm that comes before the wait
            // begins.
            if (m_disarm.wait_for(lock, limit, [this] { return m_disarmed; }))
                return;
            m_expired = true;
        }
        // Runs with the lock released, so the action can call Expired() without a deadlock.
        onExpiry();
    });
}

CWatchdog::CWatchdog(int seconds)
    : CWatchdog(std::chrono::seconds(seconds), [seconds, name = RunningTestName()] {
          std::fprintf(stderr, "watchdog: %s still running after %d s\n", name.c_str(), seconds);
          std::abort();
      })
{
}

CWatchdog::~CWatchdog()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_disarmed = true;
    }
    m_disarm.notify_all();
    m_thread.join();
}

bool CWatchdog::Expired() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_expired;
}

} // namespace support
