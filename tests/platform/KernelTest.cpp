// Kernel stand-ins across real threads: handles, events, critical sections, counters, the
// last error, the tick source and file locks.
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace
{

// Every wait in these tests is bounded; a hang fails the test instead of the run.
const DWORD kWatchdogMs = 10000;

// Takes an array of two handles: waits for the first and sets the second only if that wait
// succeeded, so a timeout shows up as an unsignalled second event. The array lives on the test's
// stack, so the thread has to end before the test returns.
DWORD WINAPI WaitForEventThenReport(LPVOID parameter)
{
    HANDLE* events = static_cast<HANDLE*>(parameter);
    if (WaitForSingleObject(events[0], kWatchdogMs) == WAIT_OBJECT_0)
        SetEvent(events[1]);
    return 0;
}

TEST(Kernel, ThreadHandleIsSignalledWhenTheThreadEndsAndIdsDiffer)
{
    // The second argument is the manual-reset flag: events[0] releases one wait and resets itself,
    // events[1] stays set until ResetEvent. Both start unsignalled, which holds the thread in its
    // first wait.
    HANDLE events[2] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitForEventThenReport, events, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());

    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT); // still waiting for the event
    ASSERT_TRUE(SetEvent(events[0]));
    EXPECT_EQ(WaitForSingleObject(thread, kWatchdogMs), WAIT_OBJECT_0);
    // The thread sets events[1] before it ends and its end was just awaited, so a zero timeout is
    // enough here.
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_OBJECT_0); // manual reset stays signalled
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_TIMEOUT);  // auto reset was consumed
    ASSERT_TRUE(ResetEvent(events[1]));
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_TIMEOUT);

    for (HANDLE handle : {thread, events[0], events[1]})
        EXPECT_TRUE(CloseHandle(handle));
}

TEST(Kernel, ClosedAndNullHandlesFailWithInvalidHandle)
{
    // Created signalled, so a wait that still reached the event after the close would give
    // WAIT_OBJECT_0 instead of WAIT_FAILED.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    for (HANDLE handle : {event, HANDLE(nullptr)})
    {
        // Cleared before each checked call, so that the code read afterwards cannot be left over
        // from an earlier failure.
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(SetEvent(handle));
    }
    // The null parameter does no harm only because the call must be refused: a started thread
    // would read events[0] through it.
    EXPECT_EQ(CreateThread(nullptr, 0, WaitForEventThenReport, nullptr, 4 /* suspended */, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

struct SShared
{
    CRITICAL_SECTION section;
    LONG volatile counter = 0;
    long plain = 0; // guarded by the section
};

// Each round adds a net 1 to counter (+1, -1, +1) and 1 to plain, so one thread contributes 20000
// to both.
DWORD WINAPI Hammer(LPVOID parameter)
{
    SShared* shared = static_cast<SShared*>(parameter);
    for (int i = 0; i < 20000; ++i)
    {
        InterlockedIncrement(&shared->counter);
        EnterCriticalSection(&shared->section);
        EnterCriticalSection(&shared->section); // recursive, as on Windows
        // A separate read and write: if two threads were ever inside the section together, one
        // could overwrite the other's addition and the total would fall short.
        shared->plain = shared->plain + 1;
        LeaveCriticalSection(&shared->section);
        // Each enter needs its own leave. With one missing, the section would stay owned and the
        // other threads would block until the watchdog fails the test.
        LeaveCriticalSection(&shared->section);
        InterlockedDecrement(&shared->counter);
        InterlockedIncrement(&shared->counter);
    }
    return 0;
}

TEST(Kernel, CriticalSectionAndInterlockedCountersHoldUnderContention)
{
    SShared shared;
    // Has to come before the first thread starts, as Hammer enters the section at once; the delete
    // waits until all four have ended.
    InitializeCriticalSection(&shared.section);
    HANDLE threads[4];
    for (HANDLE& thread : threads)
        ASSERT_NE(thread = CreateThread(nullptr, 0, Hammer, &shared, 0, nullptr), nullptr);
    for (HANDLE thread : threads)
    {
        ASSERT_EQ(WaitForSingleObject(thread, kWatchdogMs), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    // Both fields can be read without the section now, since no thread is left to write them.
    EXPECT_EQ(shared.counter, 4 * 20000);
    EXPECT_EQ(shared.plain, 4 * 20000);
    // The return value is the incremented one, 80001, not the value before.
    EXPECT_EQ(InterlockedIncrement(&shared.counter), 4 * 20000 + 1);
    DeleteCriticalSection(&shared.section);
}

DWORD WINAPI SetErrorAndReport(LPVOID parameter)
{
    SetLastError(1234);
    *static_cast<std::atomic<DWORD>*>(parameter) = GetLastError();
    return 0;
}

TEST(Kernel, LastErrorBelongsToEachThread)
{
    // Set before the thread starts: with one code shared by all threads, the 1234 stored there
    // would replace it and the last check would fail.
    SetLastError(ERROR_FILE_NOT_FOUND);
    std::atomic<DWORD> seen{0};
    HANDLE thread = CreateThread(nullptr, 0, SetErrorAndReport, &seen, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, kWatchdogMs), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(seen.load(), 1234u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// FakeTicks takes no argument, so the test hands it the time through this global.
DWORD g_fakeNow = 0;
DWORD FakeTicks()
{
    return g_fakeNow;
}

TEST(Kernel, TickCountFollowsTheTestSourceAndReturnsToTheClock)
{
    // 16 ticks before the 32-bit counter wraps to 0.
    g_fakeNow = 0xFFFFFFF0u;
    SetTickSourceForTesting(FakeTicks);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // Null brings back the real clock; with the fake left in place, elapsed below would be 0.
    SetTickSourceForTesting(nullptr);

    DWORD before = GetTickCount();
    Sleep(20);
    // For example, from 0xFFFFFFF0 to 4 the subtraction gives 20.
    DWORD elapsed = GetTickCount() - before; // unsigned difference survives the wrap
    EXPECT_GE(elapsed, 20u);
}

} // namespace

namespace
{

std::u16string Utf16(const std::string& text)
{
    return std::u16string(text.begin(), text.end()); // ASCII paths only
}

} // namespace

TEST(Kernel, ALockedRangeOfAFileIsRefusedToEveryOtherHandleUntilItsHandleCloses)
{
    support::CTempFolder folder("lock");
    ASSERT_FALSE(folder.Path().empty());
    const std::u16string path = Utf16(folder.Path() + "\\claimed.log"); // '\' as on Windows
    // Both handles share everything, so the second open succeeds and any later refusal comes from
    // the lock alone.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE first = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, 0, nullptr);
    HANDLE second = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "OPEN_ALWAYS creates the file";

    // Without the fail-immediately flag, the second handle's request would wait for the lock, and
    // no watchdog bounds that call.
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    // LockFileEx takes the start of the range from here; the length is the 1 passed in the call. A
    // range may lie past the end, so the empty file can be locked.
    OVERLAPPED beyondEnd = {};
    beyondEnd.OffsetHigh = 0x7FFFFFFF; // beyond the end of the file
    EXPECT_TRUE(LockFileEx(first, flags, 0, 1, 0, &beyondEnd));
    SetLastError(0);
    EXPECT_FALSE(LockFileEx(second, flags, 0, 1, 0, &beyondEnd));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
    OVERLAPPED elsewhere = {};
    EXPECT_TRUE(LockFileEx(second, flags, 0, 1, 0, &elsewhere)) << "another range is free";

    // A third descriptor of the file opened and closed meanwhile (the engine writing its log)
    // leaves the lock in place.
    HANDLE third = CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(third, INVALID_HANDLE_VALUE);
    // POSIX record locks are dropped when a process closes any descriptor of the file; a lock
    // built on them alone would be lost here.
    EXPECT_TRUE(CloseHandle(third));
    EXPECT_FALSE(LockFileEx(second, flags, 0, 1, 0, &beyondEnd));

    // No unlock call is made: closing the handle that owns the lock is what frees the range.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(LockFileEx(second, flags, 0, 1, 0, &beyondEnd));
    EXPECT_TRUE(CloseHandle(second));

    EXPECT_FALSE(LockFileEx(second, flags, 0, 1, 0, &beyondEnd));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // OPEN_ALWAYS creates a missing file but not a missing folder, hence the path error.
    EXPECT_EQ(CreateFileW(Utf16(folder.Path() + "/missing/x.log").c_str(), GENERIC_READ, share, nullptr,
                          OPEN_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}
