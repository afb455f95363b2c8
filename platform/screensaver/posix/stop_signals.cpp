// The stop-signal watcher thread.
#include "platform/screensaver/posix/stop_signals.h"
#include "platform/win_kernel.h"
#include "platform/x11/backend.h"
#include "platform/x11/message_box.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace platform
{

namespace
{

struct Watch
{
    HWND window;
    UINT message;
    DWORD graceMs;
};
Watch g_watch;
std::atomic<int> g_signal{0};

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

void* WatchSignals(void*)
{
    sigset_t signals = StopSignals();
    int received = 0;
    while (sigwait(&signals, &received) != 0)
    {
    }
    // Before the window thread hears of it: from now on no frame is started, and XScreenSaver
    // may take its window away at any moment.
    g_signal = received;
    x11::ExpectBorrowedWindowsToGo();
    SilenceMessageBoxes();
    PostMessageW(g_watch.window, g_watch.message, WPARAM(received), 0);

    // The window thread stops within a frame or two; if it is stuck (a long engine call),
    // end the process anyway: XScreenSaver would otherwise kill it and complain.
    DWORD start = GetTickCount();
    for (;;)
    {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= g_watch.graceMs)
            break;
        DWORD left = g_watch.graceMs - elapsed;
        timespec grace{time_t(left / 1000), long(left % 1000) * 1000000L};
        siginfo_t info;
        if (sigtimedwait(&signals, &info, &grace) >= 0)
            break; // a second signal: no more waiting
    }
    EndBySignal(received);
}

} // namespace

void BlockStopSignals()
{
    sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int StopSignal()
{
    return g_signal;
}

void EndBySignal(int signal)
{
    std::fflush(nullptr);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // raise() aims at this thread; unblocked here, the default action ends the process.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // not reached
}

bool StartStopWatcher(HWND window, UINT message, DWORD graceMs)
{
    g_watch = Watch{window, message, graceMs};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    bool started = pthread_create(&thread, &attributes, WatchSignals, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

} // namespace platform
