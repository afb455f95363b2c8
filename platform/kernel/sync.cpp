// Events, waits, handle closing, critical sections and interlocked counters.
#include "platform/kernel/objects.h"
#include "platform/win_kernel.h"

#include <chrono>
#include <mutex>
#include <pthread.h>
#include <unordered_set>

namespace platform
{

// Signals do not accumulate: two calls before a wait leave one true flag, so an auto-reset object
// then lets a single wait through.
void KernelObject::Signal()
{
    {
        // Changing the flag under the lock keeps a waiter from missing it between testing the flag
        // and going to sleep.
        std::lock_guard<std::mutex> guard(m_lock);
        m_signalled = true;
    }
    // With manual reset the flag stays true and all waiters can pass; with auto-reset the first to
    // wake clears it, so waking more would be useless.
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void KernelObject::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_signalled = false;
}

// The flag is tested before any sleep, so a time of 0 polls: true if already signalled, otherwise
// false at once.
bool KernelObject::Wait(DWORD milliseconds)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (milliseconds == INFINITE)
        m_changed.wait(guard, [this] { return m_signalled; });
    else if (!m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_signalled; }))
        return false;
    // Still under the lock, so no second waiter can pass on the same signal.
    if (!m_manualReset)
        m_signalled = false;
    return true;
}

namespace
{
std::mutex& HandleTableLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_set<HANDLE>& HandleTable()
{
    static std::unordered_set<HANDLE> table;
    return table;
}
} // namespace

// The table takes over the reference the object was created with, so the count stays at 1 here and
// CloseHandle gives it back.
HANDLE PublishHandle(KernelObject* object)
{
    std::lock_guard<std::mutex> guard(HandleTableLock());
    HandleTable().insert(object);
    return object;
}

KernelObject* ReferenceHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> guard(HandleTableLock());
    if (!handle || HandleTable().count(handle) == 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    KernelObject* object = static_cast<KernelObject*>(handle);
    // The reference must be added before the table lock is dropped; otherwise CloseHandle on
    // another thread could release the last one and delete the object first.
    object->AddRef();
    return object;
}

} // namespace platform

using platform::KernelObject;

BOOL CloseHandle(HANDLE handle)
{
    KernelObject* object = nullptr;
    {
        std::lock_guard<std::mutex> guard(platform::HandleTableLock());
        // Erasing doubles as the validity test: a second close finds no entry and fails, so the
        // handle's reference is dropped only once.
        if (!handle || platform::HandleTable().erase(handle) == 0)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = static_cast<KernelObject*>(handle);
    }
    // Released outside the table lock, so a destructor run from here does not hold up other handle
    // calls. A thread still waiting on the object keeps it alive through its own reference.
    object->Release(); // the handle's reference
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    KernelObject* object = platform::ReferenceHandle(handle);
    if (!object)
        return WAIT_FAILED;
    bool signalled = object->Wait(milliseconds);
    object->Release();
    return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name)
    {
        SetLastError(ERROR_INVALID_PARAMETER); // named events are not supported
        return nullptr;
    }
    return platform::PublishHandle(new KernelObject(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event)
{
    KernelObject* object = platform::ReferenceHandle(event);
    if (!object)
        return FALSE;
    object->Signal();
    object->Release();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    KernelObject* object = platform::ReferenceHandle(event);
    if (!object)
        return FALSE;
    object->Reset();
    object->Release();
    return TRUE;
}

// --- Critical sections: recursive pthread mutexes ------------------------------------------

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so the owning thread may enter again; it must leave as many times as it entered
    // before another thread gets in.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t* mutex = new pthread_mutex_t;
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    section->impl = mutex;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(section->impl));
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(section->impl));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutex_t* mutex = static_cast<pthread_mutex_t*>(section->impl);
    if (!mutex)
        return;
    pthread_mutex_destroy(mutex);
    delete mutex;
    // The null makes a repeated delete return early, but the section must be initialised again
    // before it is entered.
    section->impl = nullptr;
}

// --- Interlocked counters ------------------------------------------------------------------

LONG InterlockedIncrement(LONG volatile* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* value)
{
    // The result is the value after the change: a count of 1 gives 0.
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
