// X events to window messages, handed to the window layer's sink.
#include "platform/win_user.h"
#include "platform/x11/backend.h"
#include "platform/x11/display.h"
#include "platform/x11/keys.h"

#include <X11/Xutil.h>

#include <mutex>

namespace platform
{
namespace x11
{

namespace
{

// One reader at a time: between XPending and XNextEvent another reader could take the last
// event and leave this one blocked in XNextEvent.
std::mutex g_pumpLock;

LPARAM PackPoint(int x, int y)
{
    return LPARAM(DWORD(WORD(x) | (DWORD(WORD(y)) << 16)));
}

WPARAM MouseFlags(unsigned int state)
{
    WPARAM flags = 0;
    if (state & Button1Mask)
        flags |= MK_LBUTTON;
    if (state & Button2Mask)
        flags |= MK_MBUTTON;
    if (state & Button3Mask)
        flags |= MK_RBUTTON;
    if (state & ShiftMask)
        flags |= MK_SHIFT;
    if (state & ControlMask)
        flags |= MK_CONTROL;
    return flags;
}

POINT At(int x, int y)
{
    return POINT{x, y};
}

void OnButton(const XButtonEvent& event, IEventSink& sink)
{
    static const UINT down[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    static const UINT up[] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    static const WPARAM flag[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
    if (event.button < 1 || event.button > 3)
        return; // the wheel: no message the system uses
    bool press = event.type == ButtonPress;
    // The state is from before the event; Windows reports it after.
    WPARAM flags = MouseFlags(event.state);
    flags = press ? (flags | flag[event.button]) : (flags & ~flag[event.button]);
    sink.Message(event.window, press ? down[event.button] : up[event.button], flags, PackPoint(event.x, event.y),
                 At(event.x_root, event.y_root));
}

void OnKey(XKeyEvent& event, IEventSink& sink)
{
    WPARAM key = VirtualKeyFromKeysym(XLookupKeysym(&event, 0));
    // Repeat count 1 and the X key code as the scan code; a release sets bits 30 and 31.
    LPARAM flags = LPARAM(1 | ((event.keycode & 0xFF) << 16));
    if (event.type == KeyRelease)
        flags |= LPARAM(0xC0000000u);
    sink.Message(event.window, event.type == KeyPress ? WM_KEYDOWN : WM_KEYUP, key, flags,
                 At(event.x_root, event.y_root));
}

void OnConfigure(Display* display, const XConfigureEvent& event, IEventSink& sink)
{
    RECT inParent{event.x, event.y, event.x + event.width, event.y + event.height};
    sink.Configured(event.window, inParent, [display, &event] {
        // A synthetic event (from a window manager) is in root coordinates already; a real
        // one is relative to the window manager's frame: ask where the window is.
        if (event.send_event)
            return POINT{event.x, event.y};
        int x = event.x, y = event.y;
        ::Window child;
        XTranslateCoordinates(display, event.window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return POINT{x, y};
    });
}

void Route(Display* display, XEvent& event, IEventSink& sink)
{
    switch (event.type)
    {
    case Expose:
        if (event.xexpose.count == 0)
            sink.Exposed(event.xexpose.window);
        break;
    case ConfigureNotify:
        OnConfigure(display, event.xconfigure, sink);
        break;
    case KeyPress:
    case KeyRelease:
        OnKey(event.xkey, sink);
        break;
    case ButtonPress:
    case ButtonRelease:
        OnButton(event.xbutton, sink);
        break;
    case MotionNotify:
        sink.Message(event.xmotion.window, WM_MOUSEMOVE, MouseFlags(event.xmotion.state),
                     PackPoint(event.xmotion.x, event.xmotion.y), At(event.xmotion.x_root, event.xmotion.y_root));
        break;
    case FocusOut:
        // The keyboard went elsewhere; the window layer tells another program's window from
        // one of ours. A grab, or the focus moving within the window, is no change of program.
        if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
            event.xfocus.detail != NotifyPointer)
        {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            sink.Message(event.xfocus.window, WM_ACTIVATEAPP, FALSE, LPARAM(focus), At(0, 0));
        }
        break;
    case ClientMessage:
        if (event.xclient.message_type == TheAtoms().wmProtocols &&
            Atom(event.xclient.data.l[0]) == TheAtoms().wmDeleteWindow)
            sink.Message(event.xclient.window, WM_CLOSE, 0, 0, At(0, 0));
        break;
    case DestroyNotify:
        // Only a borrowed window can still be known to the window layer: its owner destroyed it.
        if (event.xdestroywindow.window == event.xany.window)
            sink.Message(event.xdestroywindow.window, WM_CLOSE, 0, 0, At(0, 0));
        break;
    default:
        break;
    }
}

} // namespace

void PumpEvents(IEventSink& sink)
{
    Display* display = TheDisplay();
    if (!display)
        return;
    std::lock_guard<std::mutex> guard(g_pumpLock);
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        Route(display, event, sink);
    }
}

} // namespace x11
} // namespace platform
