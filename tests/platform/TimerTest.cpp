// Window timers driven by the test tick source: exact boundaries, KillTimer, lowest
// priority, never queued twice; and one real-clock wait that only checks a lower bound.
#include "Support.h"
#include "platform/test_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace support;

namespace
{

// Time stands still until a test moves this value, so deadlines can be checked to the millisecond
// without sleeping.
std::atomic<DWORD> g_now{0};
DWORD FakeTicks()
{
    return g_now.load();
}

// Filled only through the timer procedure; a WM_TIMER of a timer set without one leaves it
// unchanged.
std::vector<std::pair<HWND, UINT_PTR>> g_fired;
void CALLBACK RecordTimer(HWND window, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(message, UINT(WM_TIMER));
    g_fired.push_back({window, id});
}

class Timers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is set before it is installed and before a window exists, so every timer of a
        // test counts from 5000.
        g_now = 5000;
        g_fired.clear();
        SetTickSourceForTesting(FakeTicks);
        m_window = CreateHiddenWindow();
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        // The window goes first, taking its timers along while the fake clock still runs; only
        // then does the real tick source return.
        DestroyWindow(m_window);
        SetTickSourceForTesting(nullptr);
    }

    // Everything deliverable now, in order, dispatched.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> got;
        MSG message;
        // The loop ends because a timer that fired is not due again until the clock moves, and
        // nothing moves it here.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            got.push_back(message);
            DispatchMessageW(&message);
        }
        return got;
    }
    int Fired() { return int(g_fired.size()); }

    HWND m_window = nullptr;
};

TEST_F(Timers, FiresAtTheIntervalExactlyAndNeverPilesUp)
{
    ASSERT_EQ(SetTimer(m_window, 7, 1000, RecordTimer), UINT_PTR(7));
    // Set at 5000, the timer is due at 6000: nothing at 5999, one message at 6000.
    g_now += 999;
    EXPECT_TRUE(Drain().empty());
    g_now += 1;
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, UINT(WM_TIMER));
    EXPECT_EQ(got[0].hwnd, m_window);
    EXPECT_EQ(got[0].wParam, UINT_PTR(7));
    EXPECT_EQ(got[0].lParam, reinterpret_cast<LPARAM>(&RecordTimer));
    EXPECT_EQ(Fired(), 1); // DispatchMessageW called the timer procedure

    // Ten intervals late: still one WM_TIMER, and the next one a full interval later.
    g_now += 10000;
    EXPECT_EQ(Drain().size(), 1u);
    // The late message came at 16000, so the next is due at 17000 and 16999 must still be silent.
    g_now += 999;
    EXPECT_TRUE(Drain().empty());
    g_now += 1;
    EXPECT_EQ(Drain().size(), 1u);
    EXPECT_EQ(Fired(), 3);
}

TEST_F(Timers, KillTimerBeforeItFiresAndOnDestroyedWindows)
{
    ASSERT_NE(SetTimer(m_window, 1, 1000, RecordTimer), 0u);
    ASSERT_NE(SetTimer(m_window, 2, 1000, nullptr), 0u);
    EXPECT_TRUE(KillTimer(m_window, 1));
    // The first call removed the timer, so a second one finds nothing to kill.
    EXPECT_FALSE(KillTimer(m_window, 1));
    g_now += 1000;
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, UINT_PTR(2));
    // Timer 2 has no procedure, so lParam is 0 and the message goes to the window procedure; the
    // recorder of fired timers stays empty.
    EXPECT_EQ(got[0].lParam, 0);
    EXPECT_EQ(Fired(), 0);

    HWND other = CreateHiddenWindow();
    ASSERT_NE(SetTimer(other, 3, 100, RecordTimer), 0u);
    DestroyWindow(other);
    g_now += 5000;
    got = Drain();
    ASSERT_EQ(got.size(), 1u); // only the surviving timer 2
    EXPECT_EQ(got[0].hwnd, m_window);
}

TEST_F(Timers, TimerWaitsBehindPostedMessagesAndPaint)
{
    ASSERT_NE(SetTimer(m_window, 1, 100, nullptr), 0u);
    // The timer is already due before the post and the invalidation, so the order below comes from
    // priority and not from time.
    g_now += 100;
    PostMessageW(m_window, WM_USER + 1, 0, 0);
    InvalidateRect(m_window, nullptr, FALSE);
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, UINT(WM_USER + 1));
    EXPECT_EQ(got[1].message, UINT(WM_PAINT));
    EXPECT_EQ(got[2].message, UINT(WM_TIMER));
}

TEST_F(Timers, EarlierDeadlineFirstThenCreationOrderAndShortIntervalsRaisedToTen)
{
    ASSERT_NE(SetTimer(m_window, 1, 300, nullptr), 0u);
    ASSERT_NE(SetTimer(m_window, 2, 200, nullptr), 0u);
    ASSERT_NE(SetTimer(m_window, 3, 200, nullptr), 0u);
    ASSERT_NE(SetTimer(m_window, 4, 0, nullptr), 0u); // raised to 10 ms, as on Windows
    g_now += 9;
    EXPECT_TRUE(Drain().empty());
    g_now += 1;
    EXPECT_EQ(Drain().size(), 1u);
    // Timer 4 would come due again within the next step and add a message to the list.
    KillTimer(m_window, 4);
    // The clock goes from 5010 to 5300. Timers 2 and 3 were due at 5200 and come in creation
    // order; timer 1, though created first, is due only at 5300 and comes last.
    g_now += 290;
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].wParam, UINT_PTR(2));
    EXPECT_EQ(got[1].wParam, UINT_PTR(3));
    EXPECT_EQ(got[2].wParam, UINT_PTR(1));
}

TEST_F(Timers, SetTimerIsForTheOwnerThreadOnlyAndIdZeroStillSucceeds)
{
    EXPECT_EQ(SetTimer(m_window, 0, 16, nullptr), UINT_PTR(1)); // non-zero for id 0
    std::atomic<UINT_PTR> fromOther{99};
    std::atomic<DWORD> error{0};
    std::thread other([&] {
        fromOther = SetTimer(m_window, 5, 100, nullptr);
        // The last error belongs to the calling thread, so it has to be read inside this thread.
        error = GetLastError();
    });
    other.join();
    EXPECT_EQ(fromOther.load(), 0u);
    EXPECT_EQ(error.load(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(KillTimer(m_window, 0));
}

TEST(RealClockTimer, GetMessageWakesForTheTimerNotBefore)
{
    HWND window = CreateHiddenWindow();
    ASSERT_NE(SetTimer(window, 1, 30, nullptr), 0u);
    // Drops the creation messages, so that the first code recorded from here on is whatever woke
    // the loop.
    g_recorder.Clear();
    DWORD start = GetTickCount();
    // Waits for any message and not for WM_TIMER, so that an unexpected earlier one would be seen
    // at index 0.
    ASSERT_TRUE(PumpUntil([&] { return !g_recorder.Codes(window).empty(); }));
    EXPECT_EQ(g_recorder.Codes(window)[0], UINT(WM_TIMER));
    EXPECT_GE(GetTickCount() - start, 30u);
    DestroyWindow(window);
}

} // namespace
