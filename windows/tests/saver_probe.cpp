// A Windows program that drives votescape.scr from inside Wine for the end-to-end tests
// (tests/windows): it reads what a window shows through the Windows API and plays the part
// of a settings program. Prints one fact a line on standard output.
//
//   saver_probe dialog TITLE SECONDS   waits for a top-level window titled TITLE, prints
//                                      "title: ..." and "control <id> <class>: <text>" for
//                                      each child, then presses OK and prints "closed" once
//                                      the window is gone
//   saver_probe preview SCR SECONDS    makes a 320x240 window titled "Votescape preview
//                                      host", runs "SCR /p <hwnd>", prints "child: <class>
//                                      <w>x<h>" for the window it gets, keeps it for
//                                      SECONDS, prints "child style: <hex>" (the styles
//                                      then: WS_VISIBLE comes once its WM_CREATE is done),
//                                      destroys its window and prints "exit <code>" once
//                                      the saver has ended
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

std::string Narrow(const std::wstring& wide)
{
    std::string narrow;
    for (wchar_t c : wide)
        narrow += c < 128 ? char(c) : '?';
    return narrow;
}

std::wstring Wide(const char* text)
{
    std::wstring wide;
    for (const char* p = text; *p; ++p)
        wide += wchar_t((unsigned char)*p);
    return wide;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    wchar_t className[128] = L"";
    wchar_t text[512] = L"";
    GetClassNameW(child, className, 128);
    GetWindowTextW(child, text, 512);
    std::printf("control %d %s: %s\n", GetDlgCtrlID(child), Narrow(className).c_str(), Narrow(text).c_str());
    return TRUE;
}

int Dialog(const char* title, int seconds)
{
    std::wstring wanted = Wide(title);
    HWND dialog = nullptr;
    for (int i = 0; i < seconds * 10 && !dialog; ++i)
    {
        dialog = FindWindowW(nullptr, wanted.c_str());
        if (!dialog)
            Sleep(100);
    }
    if (!dialog)
    {
        std::printf("no window titled %s\n", title);
        return 1;
    }
    Sleep(1000); // the dialog finishes WM_INITDIALOG and paints
    wchar_t text[512] = L"";
    GetWindowTextW(dialog, text, 512);
    std::printf("title: %s\n", Narrow(text).c_str());
    RECT rect;
    GetWindowRect(dialog, &rect);
    std::printf("rect: %ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    EnumChildWindows(dialog, PrintChild, 0);
    std::fflush(stdout);
    if (const char* pause = std::getenv("SAVER_PROBE_PAUSE_MS"))
        Sleep(DWORD(std::atoi(pause))); // time for a screenshot from outside

    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
    for (int i = 0; i < 50 && IsWindow(dialog); ++i)
        Sleep(100);
    std::printf(IsWindow(dialog) ? "still open\n" : "closed\n");
    return IsWindow(dialog) ? 1 : 0;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump(DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    while (int(end - GetTickCount()) > 0)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

int Preview(const char* saver, int seconds)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"VotescapePreviewHost";
    RegisterClassW(&windowClass);
    HWND host = CreateWindowExW(0, L"VotescapePreviewHost", L"Votescape preview host", WS_POPUP | WS_VISIBLE, 40, 40,
                                320, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!host)
        return 1;
    Pump(200);

    std::wstring command = L"\"" + Wide(saver) + L"\" /p " + std::to_wstring(ULONG_PTR(host));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    {
        std::printf("cannot start %s (%lu)\n", saver, GetLastError());
        return 1;
    }

    HWND child = nullptr;
    for (int i = 0; i < 300 && !child; ++i)
    {
        Pump(100);
        child = GetWindow(host, GW_CHILD);
    }
    if (child)
    {
        wchar_t className[128] = L"";
        GetClassNameW(child, className, 128);
        RECT rect;
        GetClientRect(child, &rect);
        std::printf("child: %s %ldx%ld\n", Narrow(className).c_str(), rect.right, rect.bottom);
    }
    else
        std::printf("no child window\n");
    std::fflush(stdout);

    Pump(DWORD(seconds) * 1000);
    if (child && IsWindow(child))
        std::printf("child style: %08lx\n", (unsigned long)GetWindowLongW(child, GWL_STYLE));
    DestroyWindow(host);
    Pump(100);
    DWORD waited = WaitForSingleObject(process.hProcess, 15000);
    DWORD code = 259;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf(waited == WAIT_OBJECT_0 ? "exit %lu\n" : "still running\n", code);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return child ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "dialog")
        return Dialog(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "preview")
        return Preview(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: saver_probe dialog TITLE SECONDS | preview SCR SECONDS\n");
    return 2;
}
