// Internal to the platform layer: one message queue per thread, created on first use.
//
// What GetMessageW returns, in order (each step only when the earlier ones have nothing):
//   1. sent messages of other threads are dispatched in place (never returned);
//   2. posted messages, first in first out;
//   3. input from the X server (keys, buttons, pointer, size, close);
//   4. WM_QUIT, once PostQuitMessage was called;
//   5. WM_PAINT for a window with a pending update;
//   6. WM_TIMER for the timer due earliest. Timers are never queued: each is generated when
//      it is due and nothing else is waiting, so it cannot pile up.
// Waiting is one poll() over the queue's wake descriptor, the X connection (when the thread
// has X windows) and the next timer deadline.
#pragma once

#include "platform/win_user.h"
#include "platform/win_kernel.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

class ThreadQueue;

// A message for a queue, stamped with the time it was made and the pointer's position on the
// screen where the caller knows it (input); posted messages carry none. Any thread.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screen = POINT{});

// A message sent from another thread, waiting for the owner to run the window procedure.
struct SentMessage
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<ThreadQueue> sender;

    // Any thread: stores the result and wakes the sender.
    void Complete(LRESULT value);
};

struct Timer
{
    HWND window;
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    DWORD due;
};

class ThreadQueue
{
public:
    explicit ThreadQueue(DWORD threadId);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD ThreadId() const { return m_threadId; }

    // Any thread. False once the owner thread has ended, or when the posted queue is full.
    bool Post(const MSG& message);
    // Any thread: input from the X server. A pointer move replaces a move to the same window
    // that is still waiting, as on Windows. Dropped while a modal box runs and the target is
    // not part of it.
    void PostInput(const MSG& message);
    // Any thread. False once the owner thread has ended.
    bool Send(const std::shared_ptr<SentMessage>& message);
    // Any thread: asks for a WM_PAINT of the window.
    void RequestPaint(HWND window);
    // Any thread: makes the owner's wait return. Wake-ups coalesce into one write.
    void Wake();

    // Owner thread only.
    int WakeDescriptor() const { return m_wakeFd; }
    void DrainWake();
    std::shared_ptr<SentMessage> TakeSent();
    // Removes (or only copies) the first posted or input message matching the filter.
    bool TakeQueued(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove);
    // Removes every queued message and paint request of the window.
    void Purge(HWND window);
    void PostQuit(int exitCode);
    bool TakeQuit(MSG* out, bool remove);
    bool TakePaint(MSG* out, HWND filter, UINT filterMin, UINT filterMax);
    void Validate(HWND window);
    void SetModal(HWND window);
    HWND Modal();

    // Owner thread only: the thread's timers. The count of its X windows is read by any thread.
    std::vector<Timer> timers;
    std::atomic<int> nativeWindows{0};

    // Called once when the owner thread ends: later posts fail, waiting senders get 0.
    void Retire();

private:
    const DWORD m_threadId;
    int m_wakeFd = -1;
    std::atomic<bool> m_wakePending{false};

    std::mutex m_lock; // guards everything below
    bool m_retired = false;
    std::deque<MSG> m_posted;
    std::deque<MSG> m_input;
    std::deque<std::shared_ptr<SentMessage>> m_sent;
    std::vector<HWND> m_paint;
    bool m_quit = false;
    int m_quitCode = 0;
    HWND m_modal = nullptr;
};

// The calling thread's queue, created on first use. Any thread (for its own queue).
std::shared_ptr<ThreadQueue> CurrentQueue();
// The queue of a thread that has one and has not ended, else null. Any thread.
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);
// Wakes every thread that owns X windows (events may wait in Xlib's buffer). Any thread.
void WakeQueuesWithNativeWindows();

// Window filter of GetMessageW: null = any, (HWND)-1 = thread messages only, else the window
// and its descendants.
bool MatchesFilter(const MSG& message, HWND filter, UINT filterMin, UINT filterMax);

} // namespace platform
