// The screen-saver framework: the process entry, the command line, the saver window and its
// message loop, for the system's ScreenSaverProc, ScreenSaverConfigureDialog and
// RegisterDialogClasses. The SDK's screen-saver library does this on Windows; MinGW-w64's
// libscrnsave.a is empty, so this is the same behaviour written from its documentation.
#include "platform/win32.h"
#include "platform/screensaver/windows/command_line.h"
#include "platform/screensaver/windows/seeding.h"

HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
BOOL fChildPreview = FALSE;

namespace
{

const wchar_t kSaverClass[] = L"WindowsScreenSaverClass";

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
    windows_saver::SaverCommandLine commandLine = windows_saver::ParseSaverCommandLine(windows_saver::ProcessArguments());

    // What an installer would have put in place before the first run.
    if (commandLine.mode == windows_saver::SaverMode::FullScreen ||
        commandLine.mode == windows_saver::SaverMode::Preview)
        windows_saver::SeedApplicationData();

    switch (commandLine.mode)
    {
    case windows_saver::SaverMode::FullScreen:
        return RunSaver(instance, nullptr);
    case windows_saver::SaverMode::Preview:
        return RunSaver(instance, commandLine.window);
    case windows_saver::SaverMode::Configure:
        return RunConfiguration(instance, commandLine.window);
    case windows_saver::SaverMode::Password:
        return 0;
    case windows_saver::SaverMode::Invalid:
    default:
        return 1;
    }
}
