// Postable objects: the thread table, the dispatcher window and the dispatch pass.
#include "simple/PostableObject.h"

#include "simple/Map.h"

#include <cstdio>
#include <new>

namespace Simple
{
namespace
{

typedef CMap<SValue<DWORD>, SOwnedPtr<POSTABLETHREADINFO>> CThreadTable;

// The thread table and its lock. They must outlive every static object that may hold a
// postable object (the host releases its map from a static destructor), so they are
// constructed before and destroyed after all ordinary static objects: table first, lock
// second; at exit the lock goes first, then the table.
struct SThreadTable
{
    CThreadTable table;
    CRITICAL_SECTION lock;
    // Set while the table is destroyed at exit: the platform's own static state may be gone
    // by then, and the windows die with the process anyway.
    bool exiting = false;

    SThreadTable() { InitializeCriticalSection(&lock); }
    ~SThreadTable()
    {
        DeleteCriticalSection(&lock);
        exiting = true;
    }
};

#if defined(__GNUC__)
SThreadTable g_threads __attribute__((init_priority(101)));
#else
SThreadTable g_threads;
#endif

// The formatted dispatcher class name; written under the thread-table lock.
WCHAR g_className[MAX_PATH];

LRESULT CALLBACK DispatcherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void FormatClassName()
{
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "PostableObjectDispatcher_%.8x",
                  unsigned(reinterpret_cast<uintptr_t>(&DispatcherWindowProc)));
    int i = 0;
    for (; name[i]; ++i)
        g_className[i] = WCHAR(name[i]);
    g_className[i] = 0;
}

// Registers the class (again: later registrations fail harmlessly) and creates a hidden
// dispatcher window owned by the calling thread. Under the thread-table lock.
HWND CreateDispatcherWindow()
{
    FormatClassName();
    WNDCLASSW windowClass = {};
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = DispatcherWindowProc;
    windowClass.lpszClassName = g_className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, g_className, nullptr, WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr, nullptr,
                           nullptr);
}

// Posts the wake-up; false when there is no window or the post failed.
bool PostWakeUp(POSTABLETHREADINFO* info)
{
    return info->window && PostMessageW(info->window, WM_POSTABLE_DISPATCH, 0, 0);
}

// One pass over a snapshot of the queue, on the owner thread.
void DispatchQueue(POSTABLETHREADINFO* info)
{
    EnterCriticalSection(&info->lock);
    if (info->dispatching)
    {
        // A nested message loop inside a handler: the running pass goes on when it returns.
        LeaveCriticalSection(&info->lock);
        return;
    }
    info->wakeUpPosted = false;
    info->dispatching = true;

    // Messages posted from here on wait for the next pass.
    int count = info->queue.GetCount();
    for (int i = 0; i < count; ++i)
    {
        POSTABLEMESSAGE* message = info->queue[i];
        CPostableObject* target = message->target;
        if (!target)
            continue;
        // Delivered from now on: a Detach inside the handler must not withdraw it too.
        message->target = nullptr;
        UINT code = message->code;
        WPARAM param1 = message->param1;
        LPARAM param2 = message->param2;
        HANDLE completionEvent = message->completionEvent;
        INT* result = message->result;

        LeaveCriticalSection(&info->lock);
        INT value = target->OnMessage(code, param1, param2);
        if (completionEvent)
        {
            if (result)
                *result = value;
            SetEvent(completionEvent);
        }
        EnterCriticalSection(&info->lock);
    }

    info->dispatching = false;
    info->queue.RemoveAt(0, count);
    if (info->queue.GetCount() > 0)
    {
        // A failed post must not leave the flag set, or no later Post would try again.
        info->wakeUpPosted = PostWakeUp(info);
    }
    LeaveCriticalSection(&info->lock);

    if (info->teardownDeferred)
    {
        info->teardownDeferred = false;
        if (info->objectCount == 0 && info->window)
            PostMessageW(info->window, WM_POSTABLE_DESTROY, 0, 0);
    }
}

// WM_POSTABLE_DESTROY: drops the current thread's record unless an object was attached
// again since the request was posted.
void Teardown()
{
    DWORD threadId = GetCurrentThreadId();
    POSTABLETHREADINFO* info = CPostableObject::GetThreadInfo(threadId, false);
    if (!info || info->objectCount != 0)
        return;
    if (info->dispatching)
    {
        // Reached from a nested message loop inside a handler: the pass still uses the
        // record, so the teardown is asked for again when it ends.
        info->teardownDeferred = true;
        return;
    }
    EnterCriticalSection(&g_threads.lock);
    g_threads.table.Remove(threadId);
    LeaveCriticalSection(&g_threads.lock);
}

LRESULT CALLBACK DispatcherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_POSTABLE_DISPATCH:
        if (POSTABLETHREADINFO* info = CPostableObject::GetThreadInfo(GetCurrentThreadId(), false))
            DispatchQueue(info);
        break;
    case WM_POSTABLE_SEND:
    {
        auto* send = reinterpret_cast<POSTABLEMESSAGE*>(lParam);
        if (!send || !send->target)
            return 0;
        return send->target->OnMessage(send->code, send->param1, send->param2);
    }
    case WM_POSTABLE_DESTROY:
        Teardown();
        if (!IsWindow(window))
            return 0; // the window was this thread's dispatcher and is gone
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct SWithdrawn
{
    UINT code;
    WPARAM param1;
    LPARAM param2;
};

} // namespace

// --- POSTABLETHREADINFO ---------------------------------------------------------------------

POSTABLETHREADINFO::POSTABLETHREADINFO()
    : wakeUpPosted(false), objectCount(0), window(nullptr), dispatching(false), teardownDeferred(false)
{
    InitializeCriticalSection(&lock);
    window = CreateDispatcherWindow();
}

POSTABLETHREADINFO::~POSTABLETHREADINFO()
{
    if (window && !g_threads.exiting)
        DestroyWindow(window);
    queue.RemoveAll();
    DeleteCriticalSection(&lock);
}

// --- CPostableObject ------------------------------------------------------------------------

CPostableObject::CPostableObject(bool attach) : m_ownerThreadId(0)
{
    if (attach)
        Attach();
}

CPostableObject::~CPostableObject()
{
    Detach();
}

void CPostableObject::OnMessageWithdrawn(UINT, WPARAM, LPARAM)
{
}

POSTABLETHREADINFO* CPostableObject::GetThreadInfo(DWORD threadId, bool create)
{
    EnterCriticalSection(&g_threads.lock);
    POSTABLETHREADINFO* const* found = g_threads.table.Lookup(threadId);
    POSTABLETHREADINFO* info = found ? *found : nullptr;
    if (!info && create)
    {
        info = new (std::nothrow) POSTABLETHREADINFO;
        if (info && !g_threads.table.SetAt(threadId, info))
        {
            delete info;
            info = nullptr;
        }
    }
    LeaveCriticalSection(&g_threads.lock);
    return info;
}

const WCHAR* CPostableObject::GetDispatcherClassName()
{
    EnterCriticalSection(&g_threads.lock);
    FormatClassName();
    LeaveCriticalSection(&g_threads.lock);
    return g_className;
}

void CPostableObject::Attach()
{
    if (m_ownerThreadId != 0)
        return;
    DWORD threadId = GetCurrentThreadId();
    POSTABLETHREADINFO* info = GetThreadInfo(threadId, true);
    if (!info)
        return; // out of memory: the object stays unattached and its posts are refused
    m_ownerThreadId = threadId;

    // A record whose window could not be created, or was destroyed behind its back, gets
    // another chance with each object attached.
    if (!info->window || !IsWindow(info->window))
    {
        EnterCriticalSection(&g_threads.lock);
        HWND window = CreateDispatcherWindow();
        LeaveCriticalSection(&g_threads.lock);
        if (window)
        {
            EnterCriticalSection(&info->lock);
            info->window = window;
            if (info->queue.GetCount() > 0 && !info->wakeUpPosted && !info->dispatching)
                info->wakeUpPosted = PostWakeUp(info);
            LeaveCriticalSection(&info->lock);
        }
    }
    ++info->objectCount;
}

void CPostableObject::Detach()
{
    DWORD threadId = m_ownerThreadId;
    if (threadId == 0)
        return;
    m_ownerThreadId = 0;
    POSTABLETHREADINFO* info = GetThreadInfo(threadId, false);
    if (!info)
        return;

    // Null the targets under the lock; hand the payloads over outside it.
    CVector<SValue<SWithdrawn>> withdrawn;
    EnterCriticalSection(&info->lock);
    for (int i = info->queue.GetCount() - 1; i >= 0; --i)
    {
        POSTABLEMESSAGE* message = info->queue[i];
        if (message->target == this)
        {
            message->target = nullptr;
            withdrawn.Add(SWithdrawn{message->code, message->param1, message->param2});
        }
    }
    LeaveCriticalSection(&info->lock);
    for (int i = withdrawn.GetCount() - 1; i >= 0; --i)
        OnMessageWithdrawn(withdrawn[i].code, withdrawn[i].param1, withdrawn[i].param2);

    if (--info->objectCount == 0 && info->window)
        PostMessageW(info->window, WM_POSTABLE_DESTROY, 0, 0);
}

void CPostableObject::Post(UINT code, WPARAM param1, LPARAM param2)
{
    DWORD threadId = m_ownerThreadId;
    POSTABLETHREADINFO* info = threadId ? GetThreadInfo(threadId, false) : nullptr;
    POSTABLEMESSAGE* message =
        info ? new (std::nothrow) POSTABLEMESSAGE{this, code, param1, param2, nullptr, nullptr} : nullptr;
    if (!message)
    {
        OnMessageWithdrawn(code, param1, param2);
        return;
    }

    EnterCriticalSection(&info->lock);
    if (!info->queue.Add(message))
    {
        LeaveCriticalSection(&info->lock);
        delete message;
        OnMessageWithdrawn(code, param1, param2);
        return;
    }
    if (!info->wakeUpPosted)
    {
        // During a pass nothing is posted: the pass posts the wake-up when it ends. A post
        // that fails leaves the flag clear, so the next Post tries again.
        info->wakeUpPosted = info->dispatching || PostWakeUp(info);
    }
    LeaveCriticalSection(&info->lock);
}

} // namespace Simple
