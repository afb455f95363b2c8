// Per-thread queues across real threads: posting wakes a blocked loop and keeps order,
// sending runs the procedure on the owner thread, quit and filters behave as on Windows.
#include "Support.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

using namespace support;

namespace
{

// Whether the thread (its kernel task) sleeps in poll(), where a thread's loop waits for its
// messages: /proc names the system call a blocked task is in ("running" when it is not).
bool BlockedInPoll(pid_t task)
{
    std::ifstream file("/proc/self/task/" + std::to_string(task) + "/syscall");
    long call = -1;
    if (!(file >> call))
        return false;
#ifdef SYS_poll
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

class MessageQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_recorder.Clear();
        ClearAnswers();
    }
    void TearDown() override { ClearAnswers(); }
};

TEST_F(MessageQueue, PostsFromAnotherThreadWakeTheBlockedLoopInOrder)
{
    HWND window = CreateHiddenWindow();
    ASSERT_NE(window, nullptr);
    DWORD owner = GetCurrentThreadId();
    const pid_t ownerTask = pid_t(syscall(SYS_gettid));
    const int kCount = 200;
    std::thread poster([&] {
        // The first post must wake a loop that sleeps, not one on its way to sleeping.
        ASSERT_TRUE(WaitUntil([&] { return BlockedInPoll(ownerTask); }, kPumpLimit))
            << "the owner never blocked in GetMessageW";
        for (int i = 0; i < kCount; ++i)
            ASSERT_TRUE(PostMessageW(window, WM_USER + 1, WPARAM(i), 0));
        ASSERT_TRUE(PostThreadMessageW(owner, WM_USER + 2, 7, 0));
    });

    std::vector<WPARAM> order;
    bool finished = PumpUntil([&] {
        order.clear();
        for (const SSeen& seen : g_recorder.All())
        {
            if (seen.message == WM_USER + 1)
            {
                order.push_back(seen.wParam);
                EXPECT_EQ(seen.thread, owner);
            }
        }
        return int(order.size()) == kCount;
    });
    poster.join();
    ASSERT_TRUE(finished);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(order[i], WPARAM(i));

    // The thread message arrives with no window; DispatchMessageW has nowhere to send it.
    MSG message;
    ASSERT_TRUE(PumpUntil([&] { return PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE) != 0; }));
    EXPECT_EQ(message.message, UINT(WM_USER + 2));
    EXPECT_EQ(message.wParam, WPARAM(7));
    EXPECT_EQ(message.hwnd, nullptr);
    DestroyWindow(window);
}

TEST_F(MessageQueue, SendFromAnotherThreadRunsOnTheOwnerAndAnswersSendsBackWithoutDeadlock)
{
    HWND ownerWindow = CreateHiddenWindow();
    DWORD owner = GetCurrentThreadId();
    std::atomic<HWND> workerWindow{nullptr};
    // The owner's procedure sends to the worker's window while the worker waits for it.
    SetAnswer(WM_USER + 10, [&](HWND, WPARAM wParam, LPARAM) {
        return SendMessageW(workerWindow.load(), WM_USER + 11, wParam, 0) + 1;
    });
    SetAnswer(WM_USER + 11, [](HWND, WPARAM wParam, LPARAM) { return LRESULT(wParam * 10); });

    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workerWindow = CreateHiddenWindow();
        result = SendMessageW(ownerWindow, WM_USER + 10, 4, 0);
        done = true;
        PostThreadMessageW(owner, WM_NULL, 0, 0); // wakes the loop to look at done
        DestroyWindow(workerWindow.load());
    });
    bool finished = PumpUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);

    EXPECT_EQ(result.load(), 41);
    for (const SSeen& seen : g_recorder.All())
    {
        if (seen.message == WM_USER + 10)
        {
            EXPECT_EQ(seen.thread, owner);
        }
        if (seen.message == WM_USER + 11)
        {
            EXPECT_NE(seen.thread, owner);
        }
    }
    DestroyWindow(ownerWindow);
}

TEST_F(MessageQueue, SendToAThreadThatEndsWithoutAnsweringReturnsZero)
{
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> window{nullptr};
    std::thread silent([&] {
        window = CreateHiddenWindow();
        WaitForSingleObject(release, 10000); // never pumps
    });
    while (!window.load())
        Sleep(1);
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        EXPECT_EQ(SendMessageW(window.load(), WM_USER + 20, 0, 0), 0);
        returned = true;
    });
    Sleep(50);
    EXPECT_FALSE(returned.load()); // still waiting for the owner
    SetEvent(release);
    silent.join();
    sender.join(); // returns once the owner's queue is gone
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(IsWindow(window.load())); // the ended thread's windows went with it
    EXPECT_TRUE(g_recorder.Codes(window.load()).size() == 2); // WM_NCCREATE, WM_CREATE only
    CloseHandle(release);
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesAndIgnoresTheRange)
{
    HWND window = CreateHiddenWindow();
    PostMessageW(window, WM_USER + 1, 1, 0);
    PostQuitMessage(3);
    PostMessageW(window, WM_USER + 1, 2, 0);

    MSG message;
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.wParam, WPARAM(1));
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.wParam, WPARAM(2));
    // Returned whatever the range; only once.
    ASSERT_EQ(GetMessageW(&message, nullptr, WM_USER + 100, WM_USER + 200), FALSE);
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(3));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(window);
}

TEST_F(MessageQueue, FiltersSelectByWindowAndRangeAndNoRemoveLeavesTheMessage)
{
    HWND first = CreateHiddenWindow();
    HWND second = CreateHiddenWindow();
    HWND child = CreateHiddenWindow(first);
    PostMessageW(first, WM_USER + 1, 0, 0);
    PostMessageW(second, WM_USER + 2, 0, 0);
    PostMessageW(child, WM_USER + 3, 0, 0);

    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, second, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 2));
    ASSERT_TRUE(PeekMessageW(&message, second, 0, 0, PM_REMOVE)); // still there
    EXPECT_FALSE(PeekMessageW(&message, second, 0, 0, PM_REMOVE));

    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(message.hwnd, child);
    // A window filter takes the window's children too.
    PostMessageW(child, WM_USER + 4, 0, 0);
    ASSERT_TRUE(PeekMessageW(&message, first, WM_USER + 4, WM_USER + 4, PM_REMOVE));
    EXPECT_EQ(message.hwnd, child);
    ASSERT_TRUE(PeekMessageW(&message, first, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 1));

    DestroyWindow(first);
    DestroyWindow(second);
    SetLastError(0);
    EXPECT_EQ(GetMessageW(&message, first, 0, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageQueue, PostingFailsForDeadWindowsUnknownThreadsAndAFullQueue)
{
    HWND window = CreateHiddenWindow();
    DestroyWindow(window);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostThreadMessageW(0xFFFFFFF0u, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));

    window = CreateHiddenWindow();
    int accepted = 0;
    while (accepted < 20000 && PostMessageW(window, WM_USER, 0, 0))
        ++accepted;
    EXPECT_EQ(accepted, 10000);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_QUOTA));
    DestroyWindow(window); // takes its queued messages with it
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

} // namespace
