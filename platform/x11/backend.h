// Internal to the platform layer: what the window layer asks of X11. No Xlib types here.
// The process has one display connection, opened on first use after XInitThreads; every
// function works without a display and then does nothing (or reports failure).
#pragma once

#include "platform/win_types.h"

#include <functional>
#include <string>
#include <vector>

namespace platform
{
namespace x11
{

// True when the display could be opened ($DISPLAY). Any thread.
bool Available();
// The connection's descriptor for poll(), -1 without a display. Any thread.
int ConnectionDescriptor();
// The root window of the default screen, 0 without a display. Any thread.
unsigned long RootWindowId();
// Where the events of the display go: the window layer, in its own terms. The backend knows
// no window table; it names windows by their X ids. Called on the thread that pumps.
class IEventSink
{
public:
    // A window message for the window wrapping the X window: keys, buttons, motion, or
    // WM_CLOSE (the window manager's close button, or a borrowed window destroyed by its
    // owner), or WM_ACTIVATEAPP (FALSE) with the X window that has the keyboard now in
    // lParam. screen is the pointer's place on the screen, (0, 0) for the last two.
    virtual void Message(unsigned long window, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) = 0;
    // The window needs painting.
    virtual void Exposed(unsigned long window) = 0;
    // The window's place changed: inParent in its parent's coordinates; screenOrigin gives
    // where its top-left corner is on the screen (a round trip, asked for only when needed).
    virtual void Configured(unsigned long window, const RECT& inParent,
                            const std::function<POINT()>& screenOrigin) = 0;

protected:
    ~IEventSink() = default;
};

// What to call when a round trip has read events into Xlib's buffer, where no poll() sees
// them: the window layer wakes its threads with X windows, so that they look. Set before the
// first X window is made; any thread.
void SetBufferedEventsWaker(void (*wake)());
// Reads every event waiting on the connection and hands each to the sink. Any thread that
// waits on the connection.
void PumpEvents(IEventSink& sink);

// Creates an X window with the default visual and depth (so that GLX can render into it),
// inside parent (0 for the root window), at rect (relative to the parent). Top-level windows
// get the title, WM_DELETE_WINDOW and, for a popup covering the screen, the full-screen
// state. The window is not mapped. Returns 0 on failure. Any thread.
unsigned long CreateNativeWindow(unsigned long parent, const RECT& rect, DWORD style, DWORD exStyle,
                                 const std::u16string& title);
void DestroyNativeWindow(unsigned long window);
// Checks that a window someone else owns exists and reads its rectangle in screen
// coordinates; starts listening to its size and exposure only. False when it does not exist.
bool AdoptBorrowedWindow(unsigned long window, RECT* screenRect);
// Puts the platform's X error handler back in force. The engine installs one of its own
// while it checks the window it is given and leaves it there when the check throws; once the
// engine's plug-in is unloaded that handler points nowhere and the next X error would crash.
// Window thread.
void ReclaimErrorHandler();
// From now on X errors about a borrowed window are expected (its owner is taking it away
// after telling the saver to stop) and are not reported. Any thread.
void ExpectBorrowedWindowsToGo();
// A borrowed window was destroyed (the saver is ending): no X error is reported any more,
// since every later one follows from that. Any thread.
void NoteBorrowedWindowsGone();
// True when a window the saver borrowed no longer exists (its owner took it away: the saver
// is about to end). Any thread.
bool BorrowedWindowGone();
// The stop watcher's own connection, for hearing that a borrowed window was destroyed while
// the window thread is busy. Opens it and returns its descriptor for poll(), -1 without a
// display. The stop watcher thread only, as the two functions below.
int OpenWindowWatch();
// Starts watching the window; false when it no longer exists.
bool WatchWindow(unsigned long window);
// Reads what the connection received; true once the watched window has been destroyed.
bool WatchedWindowDestroyed();
// Stops listening to a borrowed window; the window itself is left alone.
void ReleaseBorrowedWindow(unsigned long window);
void ShowNativeWindow(unsigned long window, bool show);
// Gives the window the keyboard focus, unless it cannot take it (not viewable after all).
void FocusNativeWindow(unsigned long window);
void MoveNativeWindow(unsigned long window, const RECT& rect);
void SetNativeTitle(unsigned long window, const std::u16string& title);
// Applies an X geometry string ("WxH+X+Y", any part may be missing; negative offsets from
// the right and bottom edges) to rect, the place a window would otherwise get. False, rect
// untouched, when the string says nothing. Any thread.
bool ApplyGeometry(const std::string& geometry, int screenWidth, int screenHeight, RECT* rect);
// Applies a cursor handle (or the hidden pointer) to a window.
void ApplyCursor(unsigned long window, HCURSOR cursor);
// The handle of a system shape the backend has (IDC_ARROW, IDC_HAND), else null. Any thread.
HCURSOR SystemCursor(LPCWSTR name);
// From now on ApplyCursor gives the hidden pointer (true) or the window's shape (false).
void HidePointer(bool hidden);
// The X windows under the pointer, from the root's child down to the deepest. Any thread.
std::vector<unsigned long> WindowsUnderPointer();

struct Monitor
{
    RECT area; // on the screen
    bool primary;
};
// The server's RandR monitors (1.5), in its order, exactly one of them primary (RandR's, else
// the first); the whole screen as the one monitor when the server lists none. Empty without
// a display. Any thread.
std::vector<Monitor> Monitors();

} // namespace x11
} // namespace platform
