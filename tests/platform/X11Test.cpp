// Windows on a real X server (a private Xvfb): X events become window messages, borrowed
// windows are followed and never destroyed, message boxes show and close.
#include "tests/support/Wait.h"
#include "Support.h"
#include "Xvfb.h"
#include "platform/user/borrowed.h"
#include "platform/dialog/message_box.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "XWindows.h" // after gtest: Xlib defines None and Bool

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

using namespace support;

namespace
{

// Pumps the calling thread's messages until the condition holds; false after the watchdog.
// (X events arrive with the messages: the loop must not block in GetMessage between looks.)
bool PeekUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPumpLimit)
{
    // Each look empties the whole queue before it asks for the condition, so the condition sees
    // the effect of everything that had arrived. Pause between looks is 2 ms.
    return support::WaitUntil(
        [&] {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            return done();
        },
        limit, std::chrono::milliseconds(2));
}

const WCHAR* const kTopClass = u"X11TestTopLevel";

// The fixture holds a second connection to the test server, m_x, which plays the outside world: it
// sends input, resizes windows and looks at the server's own state. Requests on it take effect in
// the platform code only after they are flushed and the thread's messages are pumped, so the tests
// wait for results instead of checking at once.
class X11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server is shared by the tests, so whatever a test changes on it has to be put back.
        // If this check fails, m_x stays null, which TearDown allows for.
        ASSERT_NE(SharedXvfb(), nullptr) << "Xvfb did not start";
        m_x = XOpenDisplay(SharedXvfb()->Name().c_str());
        ASSERT_NE(m_x, nullptr);
        g_recorder.Clear();
        ClearAnswers();
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = kTopClass;
        // The result is not checked: the class may still be registered from an earlier test, and
        // it is the same class with the same procedure.
        RegisterClassW(&windowClass);
    }
    void TearDown() override
    {
        if (m_x)
            XCloseDisplay(m_x);
        ClearAnswers();
    }

    HWND CreateTopLevel(int x, int y, int width, int height)
    {
        // No parent and WS_VISIBLE make this a window with an X window behind it, unlike those of
        // CreateHiddenWindow.
        return CreateWindowExW(0, kTopClass, u"X11 test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height,
                               nullptr, nullptr, nullptr, nullptr);
    }

    bool Exists(Window window) { return support::WindowExists(m_x, window); }

    bool Viewable(Window window)
    {
        XWindowAttributes attributes;
        // IsViewable means that the window and all its ancestors are mapped; a mapped window
        // inside an unmapped one does not count.
        return XGetWindowAttributes(m_x, window, &attributes) && attributes.map_state == IsViewable;
    }

    void SendKey(Window window, KeySym key)
    {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = m_x;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(m_x);
        // Key events carry a keycode, whose meaning depends on the server's keyboard map, so the
        // symbol is looked up there.
        event.xkey.keycode = XKeysymToKeycode(m_x, key);
        event.xkey.same_screen = True;
        XSendEvent(m_x, window, True, KeyPressMask, &event);
        // Xlib buffers requests. Without the flush the event could stay in this client while the
        // test waits for its message.
        XFlush(m_x);
    }

    void SendButton(Window window, unsigned int button, int x, int y)
    {
        XEvent event{};
        event.xbutton.type = ButtonPress;
        event.xbutton.display = m_x;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(m_x);
        event.xbutton.button = button;
        // The coordinates are relative to the window, which is what the mouse message is compared
        // with later.
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.same_screen = True;
        XSendEvent(m_x, window, True, ButtonPressMask, &event);
        XFlush(m_x);
    }

    // The last message of a kind the recorder saw for the window, waiting for it.
    bool WaitForMessage(HWND window, UINT message, SSeen* seen = nullptr)
    {
        // The scan starts at the oldest record and takes the first match, so callers clear the
        // recorder before they cause an event whose details they check. On a timeout seen is left
        // untouched.
        return PeekUntil([&] {
            for (const SSeen& s : g_recorder.All())
                if (s.window == window && s.message == message)
                {
                    if (seen)
                        *seen = s;
                    return true;
                }
            return false;
        });
    }

    Display* m_x = nullptr;
};

TEST_F(X11, TopLevelWindowIsARealWindowWithTheDefaultVisualAndGetsItsEvents)
{
    HWND window = CreateTopLevel(100, 50, 320, 240);
    ASSERT_NE(window, nullptr);
    Window native = GetNativeWindowHandle(window);
    ASSERT_NE(native, 0u);
    // Mapping is carried out by the server and seen here over another connection, so it has to be
    // waited for.
    ASSERT_TRUE(PeekUntil([&] { return Viewable(native); }));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(m_x, native, &attributes));
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 240);
    // Depth and visual must be the screen's defaults, which is checked against the server and not
    // against what the platform code reports.
    EXPECT_EQ(attributes.depth, DefaultDepth(m_x, DefaultScreen(m_x)));
    EXPECT_EQ(attributes.visual, DefaultVisual(m_x, DefaultScreen(m_x)));
    ASSERT_TRUE(WaitForMessage(window, WM_PAINT)); // exposed when mapped

    struct SCase
    {
        KeySym key;
        WPARAM virtualKey;
    };
    // Letters and digits have their upper-case ASCII code as virtual key, so the symbol for a
    // small q arrives as 'Q'.
    for (SCase c : {SCase{XK_q, 'Q'}, SCase{XK_Escape, VK_ESCAPE}, SCase{XK_7, '7'}, SCase{XK_F1, VK_F1}})
    {
        // Without this the WM_KEYDOWN of the previous key would be found first.
        g_recorder.Clear();
        SendKey(native, c.key);
        SSeen seen{};
        ASSERT_TRUE(WaitForMessage(window, WM_KEYDOWN, &seen)) << c.key;
        EXPECT_EQ(seen.wParam, c.virtualKey);
    }

    struct SButton
    {
        unsigned int button;
        UINT message;
        WPARAM flags;
    };
    // Each button has its own message, and wParam must hold the flag of the button that has just
    // gone down.
    for (SButton b : {SButton{1, WM_LBUTTONDOWN, MK_LBUTTON}, SButton{2, WM_MBUTTONDOWN, MK_MBUTTON},
                      SButton{3, WM_RBUTTONDOWN, MK_RBUTTON}})
    {
        g_recorder.Clear();
        SendButton(native, b.button, 10, 20);
        SSeen seen{};
        ASSERT_TRUE(WaitForMessage(window, b.message, &seen)) << b.button;
        EXPECT_EQ(seen.lParam, LPARAM(10 | (20 << 16)));
        EXPECT_EQ(seen.wParam, b.flags);
    }

    g_recorder.Clear();
    // With a destination window given, the pointer is placed at 30,40 inside it, which makes the
    // server produce a genuine motion event instead of one sent by hand.
    XWarpPointer(m_x, None, native, 0, 0, 0, 0, 30, 40);
    XFlush(m_x);
    SSeen seen{};
    ASSERT_TRUE(PeekUntil([&] {
        return WaitForMessage(window, WM_MOUSEMOVE, &seen) && seen.lParam == LPARAM(30 | (40 << 16));
    }));
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    // The window's origin 100,50 plus the pointer's 30,40 gives 130,90 on the screen.
    EXPECT_EQ(cursor.x, 130);
    EXPECT_EQ(cursor.y, 90);

    g_recorder.Clear();
    // The size is changed behind the platform's back, as a window manager would do it; both
    // WM_SIZE and the client rectangle must follow.
    XResizeWindow(m_x, native, 200, 100);
    XFlush(m_x);
    ASSERT_TRUE(WaitForMessage(window, WM_SIZE, &seen));
    EXPECT_EQ(seen.lParam, LPARAM(200 | (100 << 16)));
    RECT rect;
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.right, 200);
    EXPECT_EQ(rect.bottom, 100);

    // The window manager's close button: WM_CLOSE, which the default procedure turns into
    // DestroyWindow, which destroys the X window.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = native;
    close.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client has selected.
    XSendEvent(m_x, native, False, NoEventMask, &close);
    XFlush(m_x);
    ASSERT_TRUE(PeekUntil([&] { return !IsWindow(window); }));
    // The handle is dead first; the X window's end is then confirmed over the other connection,
    // which may see it a little later.
    EXPECT_TRUE(PeekUntil([&] { return !Exists(native); }));
}

TEST_F(X11, ChildrenOfRealWindowsAreXChildrenAndChildrenOfTheDesktopAreHidden)
{
    HWND parent = CreateTopLevel(0, 0, 200, 200);
    HWND child = CreateWindowExW(0, kTopClass, nullptr, WS_CHILD | WS_VISIBLE, 5, 6, 50, 60, parent, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(child, nullptr);
    Window root, xparent, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(m_x, GetNativeWindowHandle(child), &root, &xparent, &children, &count));
    // XQueryTree allocates the list of children even though only the parent is wanted here, and
    // the caller must free it.
    if (children)
        XFree(children);
    EXPECT_EQ(xparent, GetNativeWindowHandle(parent));
    HWND hidden = CreateHiddenWindow();
    EXPECT_EQ(GetNativeWindowHandle(hidden), 0u);
    // The private server's screen is 1024 by 768, and the monitor test further down relies on the
    // same size.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);

    // Fetched before the destruction, since the handle can no longer be asked for it afterwards.
    Window native = GetNativeWindowHandle(parent);
    DestroyWindow(parent); // takes the X child with it
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(PeekUntil([&] { return !Exists(native); }));
    DestroyWindow(hidden);
}

TEST_F(X11, BorrowedWindowIsFollowedAndNeverDestroyed)
{
    // Created over m_x, so to the platform code this window belongs to another client. It has no
    // border, which keeps its outer and inner sizes equal.
    Window foreign = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 40, 30, 300, 200, 0, 0, 0);
    XMapWindow(m_x, foreign);
    // A flush would only send the requests. XSync waits until the server has carried them out, so
    // the window surely exists when the other connection asks for it.
    XSync(m_x, False);

    HWND window = platform::CreateBorrowedWindowW(kTopClass, foreign, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetNativeWindowHandle(window), foreign);
    EXPECT_EQ(g_recorder.Codes(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    // Position 40,30 plus the size 300 by 200 gives 340,230.
    EXPECT_EQ(rect.right, 340);
    EXPECT_EQ(rect.bottom, 230);

    // Its owner resizes it: the saver follows.
    XResizeWindow(m_x, foreign, 400, 250);
    XFlush(m_x);
    SSeen seen{};
    ASSERT_TRUE(WaitForMessage(window, WM_SIZE, &seen));
    EXPECT_EQ(seen.lParam, LPARAM(400 | (250 << 16)));

    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(g_recorder.Codes(window).back(), UINT(WM_NCDESTROY));
    // Destroying the handle ends only the platform's side: the X window must still exist and still
    // be mapped.
    EXPECT_TRUE(Exists(foreign));
    EXPECT_TRUE(Viewable(foreign));

    // A window that is gone cannot be borrowed; one whose owner destroys it closes ours.
    SetLastError(0);
    EXPECT_EQ(platform::CreateBorrowedWindowW(kTopClass, 0x3fffff1, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    // The first handle is gone, so the same X window can be borrowed afresh; its owner then
    // destroys it, and pumping messages is enough for our handle to end.
    window = platform::CreateBorrowedWindowW(kTopClass, foreign, nullptr);
    ASSERT_NE(window, nullptr);
    XDestroyWindow(m_x, foreign);
    XFlush(m_x);
    ASSERT_TRUE(PeekUntil([&] { return !IsWindow(window); }));
}

TEST_F(X11, MessageBoxShowsAModalBoxThatReturnKeyCloses)
{
    HWND saver = CreateTopLevel(0, 0, 300, 300);
    platform::SetMessageBoxWindowsAllowed(true);
    // The flag is on and the variable is removed, so that the box may appear; the second half sets
    // the variable again to show that it alone suppresses the window.
    unsetenv("VOTESCAPE_NO_DIALOGS");

    // Another thread finds the box by its title, checks that input to the saver is dropped
    // meanwhile, and presses Return in the box.
    std::atomic<bool> pressed{false};
    std::string displayName = SharedXvfb()->Name();
    Window saverNative = GetNativeWindowHandle(saver);
    // MessageBoxA holds this thread until the box closes, so another thread has to play the user.
    // It opens its own connection instead of sharing m_x between threads.
    std::thread user([&] {
        Display* x = XOpenDisplay(displayName.c_str());
        // At least 5 ms pass per attempt, so the search goes on for at least 10 seconds before it
        // gives up.
        for (int attempt = 0; attempt < 2000 && !pressed; ++attempt)
        {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            // Top-level windows are direct children of the root here, so one level of the tree is
            // enough to find the box.
            XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
            for (unsigned int i = 0; i < count && !pressed; ++i)
            {
                char* name = nullptr;
                if (XFetchName(x, children[i], &name) && name && std::string(name) == "Box caption")
                {
                    XEvent key{};
                    key.xkey.type = KeyPress;
                    key.xkey.window = saverNative; // disabled while the box is up
                    key.xkey.keycode = XKeysymToKeycode(x, XK_Escape);
                    key.xkey.same_screen = True;
                    // Escape goes to the saver before Return goes to the box. Both travel over one
                    // connection and so reach the server in this order, which means the saver's
                    // key arrives while the box is still up.
                    XSendEvent(x, saverNative, True, KeyPressMask, &key);
                    // The same event is used again with only the window and the key changed.
                    key.xkey.window = children[i];
                    key.xkey.keycode = XKeysymToKeycode(x, XK_Return);
                    XSendEvent(x, children[i], True, KeyPressMask, &key);
                    XFlush(x);
                    pressed = true;
                }
                if (name)
                    XFree(name);
            }
            if (children)
                XFree(children);
            Sleep(5);
        }
        XCloseDisplay(x);
    });
    // The text goes to standard error even when a window is shown, so the stream is captured
    // around the call.
    testing::internal::CaptureStderr();
    int result = MessageBoxA(nullptr, "Something went wrong", "Box caption", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    std::string errors = testing::internal::GetCapturedStderr();
    user.join();

    EXPECT_TRUE(pressed.load()) << "the box never appeared";
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(errors.find("Box caption: Something went wrong"), std::string::npos);
    MSG message;
    // Delivers whatever is still queued. A key that was only delayed, and not dropped, would reach
    // the recorder here and fail the check below.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    std::vector<UINT> codes = g_recorder.Codes(saver);
    EXPECT_EQ(std::find(codes.begin(), codes.end(), UINT(WM_KEYDOWN)), codes.end());

    // Not allowed: only standard error, at once.
    setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
    testing::internal::CaptureStderr();
    // The flag is still on, but the variable wins: nobody is there to press a key, so a box would
    // never return.
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
    // Puts the flag back to off, so that later tests do not open boxes that nobody closes.
    platform::SetMessageBoxWindowsAllowed(false);
    DestroyWindow(saver);
}

// The monitors are the server's RandR monitors in its order, exactly one of them primary: the
// one RandR calls primary, else the first. The screen's metrics follow them.
TEST_F(X11, MonitorsAreTheServersWithExactlyOnePrimary)
{
    struct SListed
    {
        RECT area;
        bool primary;
    };
    auto listed = [] {
        std::vector<SListed> monitors;
        // The callback is a plain function pointer, so the lambda cannot capture; the vector
        // travels through the LPARAM instead.
        auto add = [](HMONITOR monitor, HDC, LPRECT area, LPARAM data) -> BOOL {
            MONITORINFO info = {};
            // The size must be filled in before the call; the last check of this test shows that a
            // wrong one is refused.
            info.cbSize = sizeof info;
            EXPECT_TRUE(GetMonitorInfoW(monitor, &info));
            EXPECT_EQ(info.rcMonitor.left, area->left);
            reinterpret_cast<std::vector<SListed>*>(data)->push_back(
                {info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            return TRUE;
        };
        EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, add, reinterpret_cast<LPARAM>(&monitors)));
        return monitors;
    };
    // Without monitors of its own the server lists the screen's output as one.
    std::vector<SListed> one = listed();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].area.right, 1024);
    EXPECT_EQ(one[0].area.bottom, 768);
    EXPECT_TRUE(one[0].primary);

    // Two halves; the first holds the screen's output, so that the server lists no other.
    XRRScreenResources* resources = XRRGetScreenResources(m_x, DefaultRootWindow(m_x));
    ASSERT_NE(resources, nullptr);
    ASSERT_GE(resources->noutput, 1);
    // Defines one monitor on the server by name. Only one of the two gets the real output, the
    // other is a bare rectangle without any.
    auto set = [&](const char* name, int x, int width, bool primary, bool withOutput) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(m_x, withOutput ? 1 : 0);
        monitor->name = XInternAtom(m_x, name, False);
        monitor->x = x;
        monitor->y = 0;
        monitor->width = width;
        monitor->height = 768;
        // The physical size is in millimetres: width / 4 and 192 = 768 / 4 both mean four pixels
        // per millimetre.
        monitor->mwidth = width / 4;
        monitor->mheight = 192;
        monitor->primary = primary;
        if (withOutput)
            monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(m_x, DefaultRootWindow(m_x), monitor);
        XRRFreeMonitors(monitor);
        // Waits until the server has applied the change, because the platform code asks over its
        // own connection right afterwards.
        XSync(m_x, False);
    };
    auto remove = [&] {
        XRRDeleteMonitor(m_x, DefaultRootWindow(m_x), XInternAtom(m_x, "VS-LEFT", False));
        XRRDeleteMonitor(m_x, DefaultRootWindow(m_x), XInternAtom(m_x, "VS-RIGHT", False));
        XSync(m_x, False);
    };
    // In the first pass the right half is primary, so the screen is 624 wide. In the second none
    // is marked, so the first monitor listed must be taken.
    for (bool rightPrimary : {true, false})
    {
        SCOPED_TRACE(rightPrimary ? "RandR's primary" : "none primary: the first listed");
        set("VS-LEFT", 0, 400, false, true);
        set("VS-RIGHT", 400, 624, rightPrimary, false);
        std::vector<SListed> two = listed();
        ASSERT_EQ(two.size(), 2u);
        // The server chooses the order of the list, so the shared edge at 400 is found by smallest
        // right and largest left, not by index.
        EXPECT_EQ(std::min(two[0].area.right, two[1].area.right), 400);
        EXPECT_EQ(std::max(two[0].area.left, two[1].area.left), 400);
        EXPECT_EQ(int(two[0].primary) + int(two[1].primary), 1);
        const SListed& primary = two[0].primary ? two[0] : two[1];
        if (rightPrimary)
            EXPECT_EQ(primary.area.left, 400);
        else
            EXPECT_TRUE(two[0].primary);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), primary.area.right - primary.area.left);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
        // The virtual screen spans both halves, 400 + 624 = 1024, whichever of them is primary.
        EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1024);
        EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
        // Both monitors are removed after each pass, so the next one defines them afresh.
        remove();
    }
    set("VS-LEFT", 0, 400, false, true);
    set("VS-RIGHT", 400, 624, false, false);

    // A clip gives the monitors it meets, each cut to it.
    std::vector<RECT> clipped;
    // The clip crosses the edge at 400, so it is cut into 300 to 400 on the left and 400 to 500 on
    // the right, both from 100 to 200.
    RECT clip{300, 100, 500, 200};
    EnumDisplayMonitors(nullptr, &clip,
                        [](HMONITOR, HDC, LPRECT area, LPARAM data) -> BOOL {
                            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*area);
                            return TRUE;
                        },
                        reinterpret_cast<LPARAM>(&clipped));
    ASSERT_EQ(clipped.size(), 2u);
    // Sorted by left edge because the enumeration follows the server's order.
    std::sort(clipped.begin(), clipped.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    EXPECT_EQ(clipped[0].left, 300);
    EXPECT_EQ(clipped[0].right, 400);
    EXPECT_EQ(clipped[1].left, 400);
    EXPECT_EQ(clipped[1].right, 500);
    EXPECT_EQ(clipped[1].top, 100);
    EXPECT_EQ(clipped[1].bottom, 200);

    MONITORINFO info = {};
    info.cbSize = sizeof info;
    // With two monitors defined, this handle must match neither. The next call uses another handle
    // with a size too small for the structure, which is reported as a bad parameter and not as a
    // bad handle.
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t(3)), &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MONITOR_HANDLE));
    info.cbSize = 4;
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t(1)), &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // The server is shared, so it is returned to its single monitor for the tests that follow.
    remove();
    XRRFreeScreenResources(resources);
}

} // namespace
