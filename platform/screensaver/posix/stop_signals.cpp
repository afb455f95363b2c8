// The stop watcher thread, the stop limit and the report of how a stop went.
#include "platform/screensaver/posix/stop_signals.h"
#include "platform/x11/backend.h"
#include "platform/dialog/message_box.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform
{

namespace
{

HWND g_control = nullptr;
UINT g_message = 0;
int g_wake = -1;                      // eventfd: a window to watch, or a stop begun elsewhere
std::string g_reportPath;             // VOTESCAPE_STOP_REPORT, read before any thread starts
std::atomic<unsigned long> g_toWatch{0};
std::atomic<int> g_signal{0};
std::atomic<bool> g_stopping{false};
std::atomic<long long> g_stopStart{0}; // milliseconds on the monotonic clock
std::atomic<const char*> g_cause{nullptr};
std::atomic<bool> g_ending{false};    // one thread ends the process
std::atomic<bool> g_drawing{false};   // the window thread is inside a frame

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// The real monotonic clock: a stop is timed as the user sees it, whatever clock tests give
// GetTickCount.
long long NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void Wake()
{
    uint64_t one = 1;
    if (g_wake >= 0 && write(g_wake, &one, sizeof one) < 0)
    {
        // full counter: the watcher is awake anyway
    }
}

// The start of a stop, whichever way it came; the first one sets the clock and the cause.
void StartStop(const char* cause)
{
    if (g_stopping.exchange(true))
        return;
    g_stopStart = NowMs();
    g_cause = cause;
}

// Appends one line: what stopped the saver, how long its end took, and whether the teardown
// finished ("orderly") or the limit ended it ("cut short"). Only write(): it may run while
// the window thread is anywhere.
void Report(const char* how)
{
    if (g_reportPath.empty() || !g_stopping)
        return;
    int signal = g_signal;
    const char* cause = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : g_cause.load();
    char line[128];
    int length = std::snprintf(line, sizeof line, "stop %s %lld ms %s\n", cause ? cause : "?",
                               NowMs() - g_stopStart.load(), how);
    int file = open(g_reportPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    if (write(file, line, size_t(length)) < 0)
    {
        // nothing more to do about it
    }
    close(file);
}

// A stop signal that came while a stop for another cause was under way, and that the watcher
// has not read yet: the process still ends as that signal ends it, which is what its sender
// (XScreenSaver taking the window away with a SIGTERM) waits to see. Any thread.
void TakePendingStopSignal()
{
    if (g_signal != 0)
        return;
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return;
    for (int signal : {SIGTERM, SIGINT})
    {
        if (sigismember(&pending, signal) == 1)
        {
            int none = 0;
            g_signal.compare_exchange_strong(none, signal);
            return;
        }
    }
}

// The limit has passed, or a second signal came: the window thread is stuck in a long call
// (engine set-up, a frame, the teardown). End without it; the X server takes the process's
// windows and GL objects away with its connections.
[[noreturn]] void EndNow()
{
    if (g_ending.exchange(true))
        for (;;)
            pause(); // the window thread is ending the process
    TakePendingStopSignal();
    Report("cut short");
    if (int signal = g_signal)
        EndBySignal(signal);
    std::fflush(nullptr);
    _exit(0);
}

void OnSignal(int signal)
{
    if (g_signal != 0)
        EndNow(); // a second signal: no more waiting
    g_signal = signal;
    StartStop("signal");
    // Before the window thread hears of it: XScreenSaver may take its window away now.
    x11::ExpectBorrowedWindowsToGo();
    SilenceMessageBoxes();
    PostMessageW(g_control, g_message, WPARAM(signal), 0);
}

void OnWindowDestroyed()
{
    StartStop("window-destroyed");
    x11::NoteBorrowedWindowsGone();
    // The frame under way would go on into the gone window (see BeginFrame). Both sides
    // write their flag before reading the other's, so a frame either sees the stop and is
    // not drawn or is seen here.
    if (g_drawing)
        EndNow();
    SilenceMessageBoxes();
    PostMessageW(g_control, g_message, 0, 0);
}

void* Watch(void*)
{
    pthread_setname_np(pthread_self(), "vs-stop-watch"); // for ps, top and /proc
    sigset_t signals = StopSignals();
    int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    int windowFd = -1;
    for (;;)
    {
        int timeout = -1;
        if (g_stopping)
        {
            long long left = kStopLimitMs - (NowMs() - g_stopStart);
            if (left <= 0)
                EndNow();
            timeout = int(left);
        }
        pollfd watched[3] = {{signalFd, POLLIN, 0}, {g_wake, POLLIN, 0}, {windowFd, POLLIN, 0}};
        if (poll(watched, windowFd >= 0 ? 3 : 2, timeout) <= 0)
            continue;
        if (watched[0].revents & POLLIN)
        {
            signalfd_siginfo info;
            if (read(signalFd, &info, sizeof info) == ssize_t(sizeof info))
                OnSignal(int(info.ssi_signo));
        }
        if (watched[1].revents & POLLIN)
        {
            uint64_t count;
            if (read(g_wake, &count, sizeof count) < 0)
                count = 0;
            if (unsigned long window = g_toWatch.exchange(0))
            {
                windowFd = x11::OpenWindowWatch();
                if (windowFd >= 0 && !x11::WatchWindow(window))
                {
                    windowFd = -1;
                    OnWindowDestroyed();
                }
            }
        }
        // Asked whatever woke the watcher: a round trip on the watch connection may have
        // queued the DestroyNotify already, and then its socket never becomes readable.
        // A lost connection makes Xlib's read end the process (the X layer's handler).
        if (windowFd >= 0 && x11::WatchedWindowDestroyed())
        {
            windowFd = -1;
            OnWindowDestroyed();
        }
    }
}

} // namespace

void BlockStopSignals()
{
    sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool StartStopWatcher(HWND window, UINT message)
{
    g_control = window;
    g_message = message;
    if (const char* report = std::getenv("VOTESCAPE_STOP_REPORT"))
        g_reportPath = report;
    g_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (g_wake < 0)
        return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    bool started = pthread_create(&thread, &attributes, Watch, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

void StopWhenWindowIsDestroyed(unsigned long native)
{
    g_toWatch = native;
    Wake();
}

void BeginStop(const char* cause)
{
    StartStop(cause);
    Wake(); // the watcher starts counting
}

bool BeginFrame()
{
    g_drawing = true;
    if (!g_stopping)
        return true;
    g_drawing = false;
    return false;
}

void EndFrame()
{
    g_drawing = false;
}

int StopSignal()
{
    return g_signal;
}

bool WaitForStopSignal(DWORD ms)
{
    for (long long end = NowMs() + ms; g_signal == 0 && NowMs() < end;)
        usleep(5000);
    return g_signal != 0;
}

void FinishStop(int status)
{
    if (!g_stopping)
        return;
    if (g_ending.exchange(true))
        for (;;)
            pause(); // the watcher is ending the process
    TakePendingStopSignal();
    Report("orderly");
    if (int signal = g_signal)
        EndBySignal(signal);
    // Everything of ours is released; the static destructors of the engine's libraries have
    // nothing left to do but take time.
    std::fflush(nullptr);
    _exit(status);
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

} // namespace platform
