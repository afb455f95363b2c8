// Ends a test that hangs: if not destroyed within its time, it names the test and aborts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class CWatchdog
{
public:
    explicit CWatchdog(int seconds)
    {
        // The name is read here and copied into the thread, which would otherwise need the test
        // framework just when the test hangs.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "?";
        m_thread = std::thread([this, seconds, name] {
            std::unique_lock<std::mutex> lock(m_lock);
            // The predicate covers a wake-up without cause and a destructor that ran before the
            // wait began. A false result means the time passed with the flag still unset.
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_disarmed; }))
            {
                std::fprintf(stderr, "watchdog: %s still running after %d s\n", name.c_str(), seconds);
                std::abort();
            }
        });
    }
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_disarmed = true;
        }
        m_done.notify_all();
        // The thread uses the members above, so it must end before they are destroyed.
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread;
};
