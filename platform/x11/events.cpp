// X events to window messages, each handed to the thread that owns the window.
#include "platform/user/thread_queue.h"
#include "platform/user/window_table.h"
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

MSG Input(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int rootX, int rootY)
{
    MSG made{};
    made.hwnd = window;
    made.message = message;
    made.wParam = wParam;
    made.lParam = lParam;
    made.time = GetTickCount();
    made.pt = POINT{rootX, rootY};
    return made;
}

void OnButton(const XButtonEvent& event, HWND window, ThreadQueue& queue)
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
    queue.PostInput(Input(window, press ? down[event.button] : up[event.button], flags, PackPoint(event.x, event.y),
                          event.x_root, event.y_root));
}

void OnKey(XKeyEvent& event, HWND window, ThreadQueue& queue)
{
    WPARAM key = VirtualKeyFromKeysym(XLookupKeysym(&event, 0));
    // Repeat count 1 and the X key code as the scan code; a release sets bits 30 and 31.
    LPARAM flags = LPARAM(1 | ((event.keycode & 0xFF) << 16));
    if (event.type == KeyRelease)
        flags |= LPARAM(0xC0000000u);
    queue.PostInput(Input(window, event.type == KeyPress ? WM_KEYDOWN : WM_KEYUP, key, flags, event.x_root,
                          event.y_root));
}

// A new size is posted as WM_SIZE; the position is kept in screen terms for GetWindowRect.
void OnConfigure(Display* display, const XConfigureEvent& event, HWND window, ThreadQueue& queue)
{
    int x = event.x, y = event.y;
    bool topLevel;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        Window* target = LookupLocked(window);
        if (!target)
            return;
        topLevel = target->parent == nullptr;
    }
    if (topLevel && !event.send_event)
    {
        // Relative to a window manager's frame: ask where it is on the screen.
        ::Window child;
        XTranslateCoordinates(display, event.window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    }
    bool resized;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        Window* target = LookupLocked(window);
        if (!target)
            return;
        RECT& rect = target->rect;
        resized = rect.right - rect.left != event.width || rect.bottom - rect.top != event.height;
        rect = RECT{x, y, x + event.width, y + event.height};
    }
    if (resized)
        queue.PostInput(Input(window, WM_SIZE, SIZE_RESTORED, PackPoint(event.width, event.height), 0, 0));
}

void Route(Display* display, XEvent& event)
{
    HWND window = FindByNative(event.xany.window);
    if (!window)
        return; // destroyed since, or not ours
    std::shared_ptr<platform::Window> target = FindWindow(window);
    if (!target)
        return;
    ThreadQueue& queue = *target->queue;
    switch (event.type)
    {
    case Expose:
        if (event.xexpose.count == 0)
            queue.RequestPaint(window);
        break;
    case ConfigureNotify:
        OnConfigure(display, event.xconfigure, window, queue);
        break;
    case KeyPress:
    case KeyRelease:
        OnKey(event.xkey, window, queue);
        break;
    case ButtonPress:
    case ButtonRelease:
        OnButton(event.xbutton, window, queue);
        break;
    case MotionNotify:
        queue.PostInput(Input(window, WM_MOUSEMOVE, MouseFlags(event.xmotion.state),
                              PackPoint(event.xmotion.x, event.xmotion.y), event.xmotion.x_root,
                              event.xmotion.y_root));
        break;
    case ClientMessage:
        if (event.xclient.message_type == TheAtoms().wmProtocols &&
            Atom(event.xclient.data.l[0]) == TheAtoms().wmDeleteWindow)
            queue.PostInput(Input(window, WM_CLOSE, 0, 0, 0, 0));
        break;
    case DestroyNotify:
        // Only a borrowed window can still be in the table: its owner destroyed it.
        if (event.xdestroywindow.window == event.xany.window)
            queue.PostInput(Input(window, WM_CLOSE, 0, 0, 0, 0));
        break;
    default:
        break;
    }
}

} // namespace

void PumpEvents()
{
    Display* display = TheDisplay();
    if (!display)
        return;
    std::lock_guard<std::mutex> guard(g_pumpLock);
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        Route(display, event);
    }
}

} // namespace x11
} // namespace platform
