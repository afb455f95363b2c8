// The one watchdog of the tests: a thread that acts when it is not destroyed within its time.
// By default it ends a test that hangs (names it and aborts, so the hang shows as a crash
// with a name instead of a CTest time-out); a message loop gives it an action that ends its
// wait instead (MessagePump.h).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace support
{

// "Suite.Test" of the test running on the calling thread, "Suite" in a suite's set-up.
inline std::string RunningTestName()
{
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (const ::testing::TestInfo* test = unit->current_test_info())
        return std::string(test->test_suite_name()) + "." + test->name();
    if (const ::testing::TestSuite* suite = unit->current_test_suite())
        return suite->name();
    return "?";
}

class CWatchdog
{
public:
    // Any thread. onExpiry runs on the watchdog's thread.
    CWatchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry);
    // Aborts the program, naming the running test, after seconds.
    explicit CWatchdog(int seconds);
    // Waits for the action if it has started.
    ~CWatchdog();
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

    bool Expired() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_disarm;
    bool m_disarmed = false;
    bool m_expired = false;
    std::thread m_thread;
};

} // namespace support
