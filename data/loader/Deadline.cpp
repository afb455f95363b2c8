/*
 * Runs a watcher thread that waits until Finish wakes it or the time runs out; on expiry it closes
 * the load's internet handle, and Finish joins the thread before telling which came first.
 */
#include "data/loader/Deadline.h"

#include "data/loader/Load.h"
#include "simple/SString.h"

#include <chrono>

CDeadline::CDeadline(CLoad& load, DWORD milliseconds)
    : m_thread([this, &load, milliseconds] { Watch(load, milliseconds); })
{
}

bool CDeadline::Finish()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished = true;
    }
    m_changed.notify_all();
    // False when the destructor calls Finish again, where a second join would throw.
    if (m_thread.joinable())
        m_thread.join();
    return m_passed;
}

void CDeadline::Watch(CLoad& load, DWORD milliseconds)
{
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_finished; }))
            return;
        m_passed = true;
    }
    load.Log(
        Simple::FormatString("CData: Download not finished within %u ms, abandoned", (unsigned)milliseconds).c_str());
    load.CloseInternet();
}
