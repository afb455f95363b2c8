// Internal to the X11 files: the process's display connection. Includes Xlib, so only
// platform/x11/*.cpp include it.
#pragma once

#include "platform/win_types.h"
#include "platform/win_kernel.h"

#include <X11/Xlib.h>

namespace platform
{
namespace x11
{

// The display, opened on first use (after XInitThreads, with an error handler that reports
// instead of ending the process, and an I/O error handler that ends it at once, without
// static destructors, when the server goes away); null without $DISPLAY. Any thread.
Display* TheDisplay();

struct Atoms
{
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom netWmName;
    Atom utf8String;
    Atom netWmState;
    Atom netWmStateFullscreen;
    Atom netWmStateAbove;
    Atom netWmPid;
};
// Valid once TheDisplay() returned a display.
const Atoms& TheAtoms();

// Catches the X errors of the requests made while it lives (other X errors are reported on
// standard error). Failed() syncs with the server first. One trap at a time in the process.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool Failed();

private:
    Display* m_display;
};

// Remembers a window someone else owns, for the error handler (ExpectBorrowedWindowsToGo).
// Any thread.
void NoteBorrowedWindow(unsigned long window);

// After a request that waited for a reply: Xlib may have read events into its buffer, where
// no poll() sees them; wake the threads with X windows so that they look.
void AfterRoundTrip(Display* display);

} // namespace x11
} // namespace platform
