// Internal to the platform layer: the objects behind kernel handles (threads and events).
// A handle is the object's address; a process-wide table of live handles lets CloseHandle
// and WaitForSingleObject reject a handle that was never made or is already closed instead
// of touching freed memory.
#pragma once

#include "platform/win_types.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform
{

// A waitable object: signalled or not; an auto-reset object lets one waiter through per
// signal. Reference-counted: the handle holds one reference, a running thread another.
class KernelObject
{
public:
    KernelObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}
    virtual ~KernelObject() = default;

    void AddRef() { m_references.fetch_add(1); }
    void Release()
    {
        if (m_references.fetch_sub(1) == 1)
            delete this;
    }

    void Signal();
    void Reset();
    // True when the object was signalled within the time (INFINITE waits for ever).
    bool Wait(DWORD milliseconds);

private:
    std::atomic<int> m_references{1};
    std::mutex m_lock;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_signalled;
};

// Enters the object (with the reference the caller hands over) into the handle table.
HANDLE PublishHandle(KernelObject* object);
// The object behind a live handle with one added reference, or null (last error
// ERROR_INVALID_HANDLE).
KernelObject* ReferenceHandle(HANDLE handle);

} // namespace platform
