// The message loop of a test thread with the watchdog: runs until a condition holds, and a
// lost message fails the wait instead of hanging the test. On the platform's loop (Linux) and
// on the real one (Windows, under Wine); header-only, since only the programs that link a
// message loop include it.
#pragma once

#include "platform/win32.h"
#include "tests/support/Watchdog.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace support
{

// Posted to the waiting thread by the watchdog; its wParam names the wait it ends.
const UINT WM_TEST_WATCHDOG = WM_USER + 900;
const std::chrono::milliseconds kPumpLimit{10000};

// Takes messages of the calling thread (GetMessageW) until done() holds, handing each to
// dispatch (TranslateMessage and DispatchMessageW when none is given). False when the limit
// passed first, or the loop got WM_QUIT before done() held. done() may take a message itself
// (PeekMessageW with PM_REMOVE): its answer is asked once per turn and kept.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPumpLimit,
                      const std::function<void(const MSG&)>& dispatch = nullptr)
{
    static std::atomic<WPARAM> g_waits{0};
    const DWORD self = GetCurrentThreadId();
    const WPARAM wait = ++g_waits;
    bool expired = false;
    bool held = false;
    {
        CWatchdog watchdog(limit, [self, wait] { PostThreadMessageW(self, WM_TEST_WATCHDOG, wait, 0); });
        MSG message;
        while (!(held = done()))
        {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0)
                break;
            if (!message.hwnd && message.message == WM_TEST_WATCHDOG)
            {
                if (message.wParam != wait)
                    continue; // left over from an earlier wait
                expired = true;
                break;
            }
            if (dispatch)
            {
                dispatch(message);
            }
            else
            {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    // A watchdog message posted just as the loop ended must not reach the test's own loop.
    MSG leftover;
    while (PeekMessageW(&leftover, reinterpret_cast<HWND>(-1), WM_TEST_WATCHDOG, WM_TEST_WATCHDOG, PM_REMOVE))
    {
    }
    return !expired && held;
}

} // namespace support
