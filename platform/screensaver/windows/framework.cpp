// The screen-saver framework: the process entry, the command line, the saver window and its
// message loop, for the system's ScreenSaverProc, ScreenSaverConfigureDialog and
// RegisterDialogClasses. The SDK's screen-saver library does this on Windows; MinGW-w64's
// libscrnsave.a is empty, so this is the same behaviour written from its documentation.
// The command line, the close rule and seeding are the framework's shared logic.
#include "platform/screensaver/command_line.h"
#include "platform/screensaver/seeding.h"
#include "platform/screensaver/windows/saver_window.h"
#include "platform/screensaver/windows/seeding.h"
#include "platform/win32.h"

HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
BOOL fChildPreview = FALSE;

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
    {
        int size = WideCharToMultiByte(CP_UTF8, 0, list[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(size_t(size > 0 ? size : 1), '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, list[i], -1, &argument[0], size, nullptr, nullptr);
        argument.resize(argument.size() - 1); // the terminator
        arguments.push_back(argument);
    }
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
        PostQuitMessage(0);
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
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0)
    {
        if (got == -1)
            return 1;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

// Full screen over every monitor, above everything, or a child filling the preview
// window. The system's ScreenSaverProc gets WM_CREATE before this returns.
int RunSaver(HINSTANCE instance, HWND previewParent)
{
    if (!RegisterSaverClass(instance))
        return 1;
    if (previewParent)
    {
        if (!IsWindow(previewParent))
            return 1;
        fChildPreview = TRUE;
        platform::StartCloseOnInput(platform::SaverMode::Preview);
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
        platform::StartCloseOnInput(platform::SaverMode::FullScreen);
        // Every monitor: the virtual screen (the primary one alone when there is one).
        hMainWindow = CreateWindowExW(WS_EX_TOPMOST, kSaverClass, L"Votescape", WS_POPUP | WS_VISIBLE,
                                      GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                                      nullptr, nullptr, instance, nullptr);
        if (hMainWindow)
            SetForegroundWindow(hMainWindow);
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
    return result == -1 ? 1 : 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    hMainInstance = instance;
    platform::CommandLine line = platform::ParseCommandLine(ProcessArguments(), platform::Conventions::Windows);
    if (line.action != platform::CommandLine::Action::Run)
        return 1; // the Windows switches have no --help or --version: only errors come here

    // What an installer would have put in place before the first run.
    if (line.mode == platform::SaverMode::FullScreen || line.mode == platform::SaverMode::Preview)
        platform::PrintSeedingNotes(
            platform::SeedApplicationData(platform::PlatformSeedingFiles(), platform::DefaultSeedingFolders()));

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
