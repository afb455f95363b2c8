// The screen-saver framework's run: command line, seeding, the saver window, the message
// loop, and stopping on SIGTERM or SIGINT.
#include "platform/screensaver/posix/framework.h"
#include "platform/screensaver/command_line.h"
#include "platform/screensaver/posix/configure.h"
#include "platform/screensaver/posix/saver.h"
#include "platform/screensaver/api/monitors.h"
#include "platform/screensaver/api/start.h"
#include "platform/screensaver/posix/stop_signals.h"
#include "platform/user/borrowed.h"
#include "platform/x11/backend.h"
#include "platform/dialog/message_box.h"
#include "votescape/version.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform
{

namespace
{

const char* const kVersionLine = "votescape " VOTESCAPE_VERSION;
const WCHAR* const kControlClass = u"VotescapeFrameworkControl";
const UINT WM_FRAMEWORK_STOP = WM_USER + 1;
// A borrowed window that is missing may have been taken away by an owner that stops the saver
// (XScreenSaver signals first, then destroys its window): wait this long for the signal.
const DWORD kStopSignalWaitMs = 250;
const int kWindowWidth = 1024;
const int kWindowHeight = 768;

bool g_showFps = false;
long g_delay = -1;            // -delay in microseconds, -1 when not given
bool g_creating = false;      // the saver window is inside CreateWindowExW
bool g_stopRequested = false; // a stop signal came while it was

// The framework's hidden window: the stop watcher posts to it (a signal, or the borrowed
// window destroyed). Nested loops (a message box
// during set-up) dispatch it too, so a stop is seen whatever the window thread is doing.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_FRAMEWORK_STOP)
        return DefWindowProcW(window, message, wParam, lParam);
    g_stopRequested = true;
    CloseMessageBoxes();
    if (!g_creating)
    {
        if (HWND saver = SaverWindow())
            DestroyWindow(saver); // the normal way: WM_DESTROY reaches ScreenSaverProc
        else
            PostQuitMessage(0);
    }
    return 0;
}

bool StartControl()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ControlProc;
    windowClass.lpszClassName = kControlClass;
    RegisterClassW(&windowClass);
    HWND control = CreateWindowExW(0, kControlClass, nullptr, WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                                   hMainInstance, nullptr);
    return control && StartStopWatcher(control, WM_FRAMEWORK_STOP);
}

// The window to borrow for -root: the one XScreenSaver names, else the root window.
bool RootTarget(unsigned long* window)
{
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    if (named && named[0])
        return ParseWindowId(named, true, window);
    *window = 0;
    return true;
}

// What a box shown during a full-screen saver's set-up sits above: the saver window, with
// the other monitors dark.
HWND BoxBackdrop()
{
    ShowDarkMonitors();
    return SaverWindow();
}

// A full-screen saver ends on input in a box, as in its window (the shared rule).
bool EndsSaverInBox(const MSG& message)
{
    return CloseOnBoxInput(message.message, message.wParam, ReadPointer);
}

HWND CreateSaverWindow(const CommandLine& line)
{
    // The X screen, which -geometry's offsets are from.
    int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    switch (line.mode)
    {
    case SaverMode::FullScreen: {
        // The map on the primary monitor, the others dark (platform/screensaver/monitor_layout.h);
        // the X windows are black of themselves.
        ShowCursor(FALSE);
        FullScreenLayout layout = SystemFullScreenLayout();
        MakeDarkMonitors(layout.dark, nullptr, WS_EX_TOPMOST);
        return CreateWindowExW(WS_EX_TOPMOST, kSaverClass, u"Votescape", WS_POPUP | WS_VISIBLE, int(layout.map.left),
                               int(layout.map.top), int(layout.map.Width()), int(layout.map.Height()), nullptr,
                               nullptr, hMainInstance, nullptr);
    }
    case SaverMode::Window: {
        // In the middle of the primary monitor, not across the bezel of two.
        ScreenArea monitor = SystemFullScreenLayout().map;
        int width = kWindowWidth < monitor.Width() ? kWindowWidth : int(monitor.Width());
        int height = kWindowHeight < monitor.Height() ? kWindowHeight : int(monitor.Height());
        RECT place{int(monitor.left + (monitor.Width() - width) / 2), int(monitor.top + (monitor.Height() - height) / 2),
                   0, 0};
        place.right = place.left + width;
        place.bottom = place.top + height;
        if (!line.geometry.empty())
            x11::ApplyGeometry(line.geometry, screenWidth, screenHeight, &place);
        return CreateWindowExW(0, kSaverClass, u"Votescape", WS_OVERLAPPEDWINDOW | WS_VISIBLE, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, nullptr, nullptr, hMainInstance,
                               nullptr);
    }
    default:
        return CreateBorrowedWindowW(kSaverClass, line.window, nullptr);
    }
}

int RunSaver(const CommandLine& originalLine, const SaverCallbacks& callbacks)
{
    CommandLine line = originalLine;
    if (line.mode == SaverMode::Root && !RootTarget(&line.window))
    {
        std::fprintf(stderr, "votescape: XSCREENSAVER_WINDOW is not a window id\n");
        return 1;
    }
    if (!x11::Available())
    {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "votescape: cannot open display \"%s\"\n", display ? display : "");
        return 1;
    }
    if (line.mode == SaverMode::Root && line.window == 0)
        line.window = x11::RootWindowId();

    StartSaverRun(line.mode, callbacks.applicationFiles ? callbacks.applicationFiles() : nullptr);

    bool ownWindow = line.mode == SaverMode::Window || line.mode == SaverMode::FullScreen;
    SetMessageBoxWindowsAllowed(ownWindow);
    SetMessageBoxInputFilter(EndsSaverInBox);
    if (line.mode == SaverMode::FullScreen)
        SetMessageBoxBackdrop(BoxBackdrop);
    if (!RegisterSaverClass(callbacks, line.mode))
        return 1;
    g_creating = true;
    HWND saver = CreateSaverWindow(line);
    g_creating = false;
    if (saver)
        ShowDarkMonitors();
    else
        DestroyDarkMonitors();
    if (!saver)
    {
        if (g_stopRequested || (!ownWindow && WaitForStopSignal(kStopSignalWaitMs)))
            return 0; // a stop during set-up: RunScreenSaver ends by the signal
        if (ownWindow)
            std::fprintf(stderr, "votescape: the saver window could not be created\n");
        else
            std::fprintf(stderr, "votescape: there is no window 0x%lx to draw into\n", line.window);
        return 1;
    }
    if ((g_stopRequested || BoxAskedToEnd()) && IsWindow(saver))
        DestroyWindow(saver);
    else if (line.mode == SaverMode::FullScreen)
        SetForegroundWindow(saver); // the keyboard's, until another program takes it

    MSG message;
    BOOL got;
    bool closing = false;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0)
    {
        // No frame is started once a stop is under way: the window it would draw into may
        // already be gone, and drawing into a gone window makes the GL driver allocate
        // without end.
        bool frame = message.message == WM_TIMER;
        if (frame && !BeginFrame())
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (frame)
            EndFrame();
        // Input in a box the system showed (from within some message): the saver ends now
        // that the system code has returned from it.
        if (BoxAskedToEnd() && !closing && IsWindow(saver))
        {
            closing = true;
            PostMessageW(saver, WM_CLOSE, 0, 0);
        }
    }
    return got == 0 ? int(message.wParam) : 1;
}

} // namespace

bool FrameworkShowsFrameRate()
{
    return g_showFps;
}

UINT FrameworkFrameInterval(UINT defaultMs)
{
    if (g_delay < 0)
        return defaultMs;
    return UINT((g_delay + 500) / 1000); // the parser keeps it within 10 ms to a second
}

int RunScreenSaver(int argc, char** argv, const SaverCallbacks& callbacks)
{
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                        Conventions::WindowsAndX);
    switch (line.action)
    {
    case CommandLine::Action::Help:
        std::fputs(UsageText(Conventions::WindowsAndX).c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::puts(kVersionLine);
        return 0;
    case CommandLine::Action::Error:
        std::fprintf(stderr, "votescape: %s\n%s", line.error.c_str(), UsageText(Conventions::WindowsAndX).c_str());
        return 1;
    case CommandLine::Action::Run:
        break;
    }

    g_showFps = line.showFps;
    g_delay = line.delay;
    // Both name what the environment would name, for every connection and reader in the
    // process (the engine opens a display connection of its own): set them before either
    // is used. Main thread, no other thread yet.
    if (!line.display.empty())
        setenv("DISPLAY", line.display.c_str(), 1);
    if (line.serverGiven)
        setenv("VOTESCAPE_DATA_SERVER", line.server.c_str(), 1);
    if (line.refresh >= 0)
        setenv("VOTESCAPE_REFRESH_MINUTES", std::to_string(line.refresh).c_str(), 1);
    hMainInstance = reinterpret_cast<HINSTANCE>(&RunScreenSaver); // any stable non-null value
    if (line.mode == SaverMode::Configure)
        return RunConfiguration(callbacks);
    if (line.mode == SaverMode::Password)
        return 0; // /a: there is no password to set

    BlockStopSignals(); // before the first thread, so that only the watcher takes them
    if (!StartControl())
    {
        std::fprintf(stderr, "votescape: cannot start\n");
        return 1;
    }
    int status = RunSaver(line, callbacks);
    // The saver window is gone and the log closed; a display mode stopped by a signal dies
    // by it, which is how XScreenSaver tells a normal stop from a crash.
    FinishStop(status);
    return status;
}


} // namespace platform
