// The process's display connection, its atoms and the handling of X errors.
#include "platform/x11/display.h"
#include "platform/x11/backend.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace x11
{

namespace
{

Display* g_display = nullptr;
Atoms g_atoms;
std::once_flag g_open;

// The handler runs on whichever thread reads the error from the connection.
std::recursive_mutex g_trapLock;
std::atomic<bool> g_trapping{false};
std::atomic<bool> g_trapped{false};

// X_ConfigureWindow of <X11/Xproto.h>, whose types collide with the Windows names.
const unsigned char kConfigureWindowRequest = 12;

// Windows someone else owns that the saver draws into. XScreenSaver takes its window away
// right after the stop signal, while a frame or set-up may be under way: BadWindow or
// BadDrawable about it (after a stop, any error about it) says it is gone, which ends the
// saver anyway, and every later error follows from that (a GC made for it, say).
std::mutex g_borrowedLock;
std::vector<unsigned long> g_borrowed;
std::atomic<bool> g_stopping{false};
std::atomic<bool> g_borrowedGone{false};

bool IsExpected(const XErrorEvent& error)
{
    if (g_borrowedGone)
        return true;
    {
        std::lock_guard<std::mutex> guard(g_borrowedLock);
        if (std::find(g_borrowed.begin(), g_borrowed.end(), error.resourceid) == g_borrowed.end())
            return false;
    }
    if (error.error_code != BadWindow && error.error_code != BadDrawable && !g_stopping)
        return false;
    g_borrowedGone = true;
    return true;
}

int OnError(Display* display, XErrorEvent* error)
{
    if (g_trapping)
    {
        g_trapped = true;
        return 0;
    }
    // The engine told the size of a window it does not own (RenderWindow::resize) also
    // configures window None on its own connection: expected, and nothing to report.
    if (error->error_code == BadWindow && error->request_code == kConfigureWindowRequest && error->resourceid == 0)
        return 0;
    if (IsExpected(*error))
        return 0;
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "votescape: X error: %s (request %d.%d)\n", text, error->request_code, error->minor_code);
    return 0;
}

// The connection to the X server is gone (logout, the server killed). Xlib's own handler
// calls exit(), whose static destructors would tear the engine down under the frame being
// drawn. Nothing can be shown any more: end at once, without destructors, with the status
// Xlib's handler gives (1), which is what XScreenSaver sees of any display mode whose display
// died. The engine's log is flushed line by line; the C streams are flushed here. It covers
// every connection of the process, the engine's own included, on whichever thread it fires.
int OnConnectionLost(Display*)
{
    static const char line[] = "votescape: the connection to the X server was lost\n";
    std::fflush(stdout);
    ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(1);
}

void Open()
{
    if (!std::getenv("DISPLAY"))
        return;
    XInitThreads();
    XSetIOErrorHandler(OnConnectionLost);
    g_display = XOpenDisplay(nullptr);
    if (!g_display)
        return;
    XSetErrorHandler(OnError);
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
                           "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE", "_NET_WM_PID"};
    Atom atoms[8];
    XInternAtoms(g_display, const_cast<char**>(names), 8, False, atoms);
    g_atoms = Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7]};
}

} // namespace

Display* TheDisplay()
{
    std::call_once(g_open, Open);
    return g_display;
}

const Atoms& TheAtoms()
{
    return g_atoms;
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display)
{
    g_trapLock.lock();
    ReclaimErrorHandler(); // the trap works through ours only
    XSync(m_display, False); // errors of earlier requests are not ours
    g_trapping = true;
    g_trapped = false;
}

ErrorTrap::~ErrorTrap()
{
    XSync(m_display, False);
    g_trapping = false;
    g_trapLock.unlock();
    AfterRoundTrip(m_display);
}

bool ErrorTrap::Failed()
{
    XSync(m_display, False);
    return g_trapped;
}

namespace
{
std::atomic<void (*)()> g_wakeForBufferedEvents{nullptr};
} // namespace

void SetBufferedEventsWaker(void (*wake)())
{
    g_wakeForBufferedEvents.store(wake);
}

void AfterRoundTrip(Display* display)
{
    if (XQLength(display) > 0)
        if (void (*wake)() = g_wakeForBufferedEvents.load())
            wake();
}

void ReclaimErrorHandler()
{
    if (TheDisplay())
        XSetErrorHandler(OnError);
}

void NoteBorrowedWindow(unsigned long window)
{
    std::lock_guard<std::mutex> guard(g_borrowedLock);
    if (std::find(g_borrowed.begin(), g_borrowed.end(), window) == g_borrowed.end())
        g_borrowed.push_back(window);
}

bool BorrowedWindowGone()
{
    Display* display = TheDisplay();
    std::vector<unsigned long> borrowed;
    {
        std::lock_guard<std::mutex> guard(g_borrowedLock);
        borrowed = g_borrowed;
    }
    if (!display || borrowed.empty())
        return false;
    if (g_borrowedGone)
        return true;
    ErrorTrap trap(display);
    for (unsigned long window : borrowed)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, ::Window(window), &attributes) || trap.Failed())
        {
            g_borrowedGone = true;
            return true;
        }
    }
    return false;
}

void ExpectBorrowedWindowsToGo()
{
    g_stopping = true;
}

void NoteBorrowedWindowsGone()
{
    g_stopping = true;
    g_borrowedGone = true;
}

bool Available()
{
    return TheDisplay() != nullptr;
}

unsigned long RootWindowId()
{
    Display* display = TheDisplay();
    return display ? DefaultRootWindow(display) : 0;
}

int ConnectionDescriptor()
{
    Display* display = TheDisplay();
    return display ? ConnectionNumber(display) : -1;
}

} // namespace x11
} // namespace platform
