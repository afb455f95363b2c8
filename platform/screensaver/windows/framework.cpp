// The screen-saver framework: the process entry, the command line, the saver window and its
// message loop, for the system's ScreenSaverProc, ScreenSaverConfigureDialog and
// RegisterDialogClasses. The SDK's screen-saver library does this on Windows; MinGW-w64's
// libscrnsave.a is empty, so this is the same behaviour written from its documentation.
// The command line, the close rule and seeding are the framework's shared logic.
#include "platform/screensaver/api/monitors.h"
#include "platform/screensaver/api/start.h"
#include "platform/screensaver/command_line.h"
#include "platform/screensaver/windows/input_watch.h"
#include "platform/win32.h"

#include <cstdio>

namespace
{

const wchar_t kSaverClass[] = L"WindowsScreenSaverClass";

// The arguments of this process after the program name, in UTF-8.
std::vector<std::string> ProcessArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8FromWide(list[i]));
    LocalFree(list);
    return arguments;
}

HWND WindowOf(unsigned long handle)
{
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(handle));
}

// The system's procedure; the process ends with the saver window, whatever it answered.
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE && !hMainWindow)
        hMainWindow = window; // known from the first message on, WM_CREATE included
    LRESULT result = ScreenSaverProc(window, message, wParam, lParam);
    if (message == WM_DESTROY && window == hMainWindow)
    {
        platform::DestroyDarkMonitors();
        PostQuitMessage(0);
    }
    return result;
}

bool RegisterSaverClass(HINSTANCE instance)
{
    WNDCLASSW windowClass = {};
    // A device context of its own for the OpenGL context the engine makes on it.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ID_APP));
    windowClass.hCursor = nullptr; // DefScreenSaverProc decides
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kSaverClass;
    return RegisterClassW(&windowClass) != 0;
}

int RunMessageLoop()
{
    MSG message;
    BOOL got;
    bool closing = false;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0)
    {
        if (got == -1)
            return 1;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // Input in a box the system showed (from within some message): the saver ends now
        // that the system code has returned from it.
        if (!closing && platform::BoxAskedToEnd() && IsWindow(hMainWindow))
        {
            closing = true;
            PostMessageW(hMainWindow, WM_CLOSE, 0, 0);
        }
    }
    return int(message.wParam);
}

// Full screen on the primary monitor with the others dark, above everything, or a child
// filling the preview window. The system's ScreenSaverProc gets WM_CREATE before this returns.
int RunSaver(HINSTANCE instance, HWND previewParent)
{
    if (!RegisterSaverClass(instance))
        return 1;
    if (previewParent)
    {
        if (!IsWindow(previewParent))
            return 1;
        fChildPreview = TRUE;
        RECT area = {};
        GetClientRect(previewParent, &area);
        // A window with a pixel format is drawn only through its own client-area DC, so it
        // shares no pixels with its children or its siblings (the other controls of the page
        // that shows the preview): an OpenGL window clips both.
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        hMainWindow = CreateWindowExW(0, kSaverClass, L"Preview", style, 0, 0, area.right - area.left,
                                      area.bottom - area.top, previewParent, nullptr, instance, nullptr);
    }
    else
    {
        // A key, a click or a move while the saver was starting (before its window could see
        // it) ends it: at once here, else as soon as its window is made.
        if (platform::InputSinceStart())
            return 0;
        platform::EndOnInputInBoxes();
        platform::CoverScreenUnderBoxes();
        // The map on the primary monitor, the others dark (platform/screensaver/monitor_layout.h).
        // Shown once WM_CREATE (set-up, seconds long) is done, unless input came meanwhile; a
        // box during set-up shows them at once. The dark windows take no activation, so the
        // saver window keeps the keyboard.
        platform::FullScreenLayout layout = platform::SystemFullScreenLayout();
        platform::MakeDarkMonitors(layout.dark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                   WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        hMainWindow = CreateWindowExW(WS_EX_TOPMOST, kSaverClass, L"Votescape", WS_POPUP, int(layout.map.left),
                                      int(layout.map.top), int(layout.map.Width()), int(layout.map.Height()), nullptr,
                                      nullptr, instance, nullptr);
        // Input since the start is told by the system only while no window of ours was on the
        // screen; after a box, the box's own input decides.
        bool shown = hMainWindow && IsWindowVisible(hMainWindow);
        if (hMainWindow && (platform::BoxAskedToEnd() || (!shown && platform::InputSinceStart())))
        {
            DestroyWindow(hMainWindow); // WM_DESTROY releases the map and ends the loop
            return RunMessageLoop() == 0 ? 0 : 1;
        }
        if (hMainWindow)
        {
            ShowWindow(hMainWindow, SW_SHOW);
            platform::ShowDarkMonitors();
            SetForegroundWindow(hMainWindow);
        }
        else
            platform::DestroyDarkMonitors();
    }
    if (!hMainWindow)
        return 1;
    return RunMessageLoop();
}

// The system's dialog procedure answers BOOL; the dialog manager reads a pointer-sized result.
INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ScreenSaverConfigureDialog(dialog, message, wParam, lParam);
}

int RunConfiguration(HINSTANCE instance, HWND parent)
{
    if (!RegisterDialogClasses(instance))
        return 0;
    INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(DLG_SCRNSAVECONFIGURE), parent,
                                     ConfigureDialogProc, 0);
    return platform::ConfigurationExitStatus(result);
}

// A switch the saver does not take: what it takes, on standard error for a console and in a
// box, since a program started from the settings or a shortcut has no console to show it.
int ExplainRefusal(const platform::CommandLine& line)
{
    std::string text = "votescape.scr: " + line.error + "\n\n" + platform::UsageText(platform::Conventions::Windows);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    MessageBoxW(nullptr, WideFromUtf8(text.c_str()).c_str(), L"Votescape",
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    // Where the pointer is now is where it rests: a move from here ends a full-screen saver,
    // even one made while the saver is starting, before its window exists.
    platform::StartWatchingInput();
    hMainInstance = instance;
    platform::CommandLine line = platform::ParseCommandLine(ProcessArguments(), platform::Conventions::Windows);
    if (line.action != platform::CommandLine::Action::Run)
        return ExplainRefusal(line); // the Windows switches have no --help or --version
    // The close rule, and what an installer would have put in place before the first run.
    platform::StartSaverRun(line.mode, ScreenSaverApplicationFiles());

    switch (line.mode)
    {
    case platform::SaverMode::FullScreen:
        return RunSaver(instance, nullptr);
    case platform::SaverMode::Preview:
        return RunSaver(instance, WindowOf(line.window));
    case platform::SaverMode::Configure:
        return RunConfiguration(instance, WindowOf(line.window));
    default: // /a: nothing to do
        return 0;
    }
}
