// A download's deadline as a whole: each step's time-outs alone let a server that trickles a
// byte at a time hold the download for ever. Watched from a thread of its own while the
// deadline lives; when it passes first, the download is logged as abandoned and its root
// handle closed, as releasing the loader does, and the worker fails as for any failed download.
#pragma once

#include "platform/win32.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CLoad;

class CDeadline
{
public:
    // Starts watching load's download. On the worker thread.
    CDeadline(CLoad& load, DWORD milliseconds);
    ~CDeadline() { Finish(); }
    CDeadline(const CDeadline&) = delete;
    CDeadline& operator=(const CDeadline&) = delete;

    // Stops watching; true when the deadline passed first. On the worker thread.
    bool Finish();

private:
    void Watch(CLoad& load, DWORD milliseconds);

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_finished = false;
    std::atomic<bool> m_passed{false};
    std::thread m_thread; // last: starts once the members above exist
};
