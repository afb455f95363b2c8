// X windows behind our windows: creation with the default visual, the top-level window's
// properties (ICCCM title and delete protocol, EWMH full-screen state), and borrowed windows.
#include "platform/kernel/utf.h"
#include "platform/win_user.h"
#include "platform/x11/backend.h"
#include "platform/x11/display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <vector>

namespace platform
{
namespace x11
{

namespace
{

const long kOwnEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                        ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
// A borrowed window's owner (XScreenSaver, a preview) handles its input; only one client may
// select button presses on a window anyway.
const long kBorrowedEvents = ExposureMask | StructureNotifyMask;

// EWMH _NET_WM_STATE, set before mapping, so that a window manager shows the window as asked:
// a popup over the whole screen or exactly over one monitor is full screen there.
void SetInitialState(Display* display, ::Window window, const RECT& rect, DWORD style, DWORD exStyle)
{
    const Atoms& atoms = TheAtoms();
    std::vector<Atom> state;
    int screen = DefaultScreen(display);
    bool coversScreen = rect.left <= 0 && rect.top <= 0 && rect.right >= DisplayWidth(display, screen) &&
                        rect.bottom >= DisplayHeight(display, screen);
    // A window manager makes a full-screen window as large as the monitor it is on.
    for (const Monitor& monitor : (style & WS_POPUP) && !coversScreen ? Monitors() : std::vector<Monitor>())
        coversScreen = coversScreen || (rect.left == monitor.area.left && rect.top == monitor.area.top &&
                                        rect.right == monitor.area.right && rect.bottom == monitor.area.bottom);
    if ((style & WS_POPUP) && coversScreen)
        state.push_back(atoms.netWmStateFullscreen);
    if (exStyle & WS_EX_TOPMOST)
        state.push_back(atoms.netWmStateAbove);
    if (!state.empty())
        XChangeProperty(display, window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state.data()), int(state.size()));
}

// ICCCM properties of a top-level window: where it was placed, its class, the close protocol.
void SetTopLevelProperties(Display* display, ::Window window, const RECT& rect)
{
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize;
    hints->x = rect.left;
    hints->y = rect.top;
    hints->width = rect.right - rect.left;
    hints->height = rect.bottom - rect.top;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);

    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = const_cast<char*>("votescape");
    classHint->res_class = const_cast<char*>("Votescape");
    XSetClassHint(display, window, classHint);
    XFree(classHint);

    Atom deleteWindow = TheAtoms().wmDeleteWindow;
    XSetWMProtocols(display, window, &deleteWindow, 1);
    long pid = long(getpid());
    XChangeProperty(display, window, TheAtoms().netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
}

} // namespace

unsigned long CreateNativeWindow(unsigned long parent, const RECT& rect, DWORD style, DWORD exStyle,
                                 const std::u16string& title)
{
    Display* display = TheDisplay();
    if (!display)
        return 0;
    int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = 0;
    attributes.event_mask = kOwnEvents;
    unsigned width = unsigned(rect.right - rect.left > 0 ? rect.right - rect.left : 1);
    unsigned height = unsigned(rect.bottom - rect.top > 0 ? rect.bottom - rect.top : 1);
    ::Window window = XCreateWindow(display, parent ? ::Window(parent) : RootWindow(display, screen), rect.left, rect.top,
                                  width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (!window)
        return 0;
    if (!parent)
    {
        SetTopLevelProperties(display, window, rect);
        SetInitialState(display, window, rect, style, exStyle);
        SetNativeTitle(window, title);
    }
    // The engine opens a connection of its own and must find the window there.
    XSync(display, False);
    AfterRoundTrip(display);
    return window;
}

void DestroyNativeWindow(unsigned long window)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return;
    XDestroyWindow(display, ::Window(window));
    XFlush(display);
}

bool AdoptBorrowedWindow(unsigned long window, RECT* screenRect)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return false;
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, ::Window(window), &attributes) || trap.Failed())
        return false;
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(display, ::Window(window), attributes.root, 0, 0, &x, &y, &child);
    XSelectInput(display, ::Window(window), kBorrowedEvents);
    if (trap.Failed())
        return false;
    NoteBorrowedWindow(window);
    *screenRect = RECT{x, y, x + attributes.width, y + attributes.height};
    return true;
}

void ReleaseBorrowedWindow(unsigned long window)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return;
    ErrorTrap trap(display); // it may be gone already
    XSelectInput(display, ::Window(window), NoEventMask);
}

void ShowNativeWindow(unsigned long window, bool show)
{
    Display* display = TheDisplay();
    if (!display)
        return;
    if (show)
        XMapRaised(display, ::Window(window));
    else
        XUnmapWindow(display, ::Window(window));
    XFlush(display);
}

void FocusNativeWindow(unsigned long window)
{
    Display* display = TheDisplay();
    if (!display || !window)
        return;
    ErrorTrap trap(display); // not viewable after all: keep the focus where it is
    XSetInputFocus(display, ::Window(window), RevertToParent, CurrentTime);
    trap.Failed();
}

void MoveNativeWindow(unsigned long window, const RECT& rect)
{
    Display* display = TheDisplay();
    if (!display)
        return;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    XMoveResizeWindow(display, ::Window(window), rect.left, rect.top, unsigned(width > 0 ? width : 1),
                      unsigned(height > 0 ? height : 1));
    XFlush(display);
}

void SetNativeTitle(unsigned long window, const std::u16string& title)
{
    Display* display = TheDisplay();
    if (!display)
        return;
    std::string utf8 = Utf8FromWide(title.c_str());
    XChangeProperty(display, ::Window(window), TheAtoms().netWmName, TheAtoms().utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.c_str()), int(utf8.size()));
    XStoreName(display, ::Window(window), utf8.c_str());
    XFlush(display);
}

} // namespace x11
} // namespace platform
