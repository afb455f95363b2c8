// Threads: pthreads behind Windows-style handles and small sequential thread ids.
#include "platform/kernel/objects.h"
#include "platform/win_kernel.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <pthread.h>

namespace
{

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

// A thread's handle object: signalled when the start routine has returned.
struct ThreadStart : platform::KernelObject
{
    ThreadStart() : KernelObject(true, false) {}
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD id = 0;
};

void* RunThread(void* argument)
{
    ThreadStart* thread = static_cast<ThreadStart*>(argument);
    t_threadId = thread->id;
    // Named for ps, top and /proc by its thread id, apart from the process's other threads
    // (which keep the program's name); at most 15 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "vs-thread-%u", unsigned(thread->id % 100000));
    pthread_setname_np(pthread_self(), name);
    thread->start(thread->parameter);
    thread->Signal();
    thread->Release(); // the running thread's reference
    return nullptr;
}

} // namespace

DWORD GetCurrentProcessId()
{
    return DWORD(getpid());
}

DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
    if (!start || flags != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER); // suspended start is not supported
        return nullptr;
    }
    ThreadStart* thread = new ThreadStart;
    thread->start = start;
    thread->parameter = parameter;
    thread->id = g_nextThreadId.fetch_add(1);
    thread->AddRef(); // one for the handle, one for the running thread

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize < size_t(PTHREAD_STACK_MIN) ? size_t(PTHREAD_STACK_MIN) : stackSize);
    pthread_t native;
    int failed = pthread_create(&native, &attributes, RunThread, thread);
    pthread_attr_destroy(&attributes);
    if (failed)
    {
        thread->Release();
        thread->Release();
        SetLastError(failed == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (threadId)
        *threadId = thread->id;
    return platform::PublishHandle(thread);
}
