// A Windows program that drives votescape.scr from inside Wine for the end-to-end tests
// (tests/windows): it reads what a window shows through the Windows API and plays the part
// of a settings program. Prints one fact a line on standard output.
//
//   saver_probe dialog TITLE SECONDS [ACTION...]
//                                      waits for a top-level window titled TITLE, prints
//                                      "title: ..." and "control <id> <class>: <text>" for
//                                      each child (with " [checked]" for a ticked check box),
//                                      then does the actions in order: "set ID TEXT" types
//                                      TEXT (ASCII) into the control, "check ID 0|1" sets a
//                                      check box, "press ID" clicks a button and prints
//                                      "closed" once the window is gone, else "still open"
//                                      and the controls again. Without a press it presses OK.
//   saver_probe box SECONDS            waits for a visible message box (dialog class) of any
//                                      process, prints "title: ...", "text: ...", "owner:
//                                      <class>", "topmost: yes|no", "covered: yes|no
//                                      (what is there)": whether the screen around it is
//                                      the saver window's, "foreground: yes|no"
//                                      and leaves it open
//   saver_probe preview SCR SECONDS    makes a 320x240 window titled "Votescape preview
//                                      host", runs "SCR /p <hwnd>", prints "child: <class>
//                                      <w>x<h>" for the window it gets, keeps it for
//                                      SECONDS, prints "child style: <hex>" (the styles
//                                      then: WS_VISIBLE comes once its WM_CREATE is done),
//                                      "box: <title>" if the saver shows a message box
//                                      meanwhile, destroys its window and prints "exit
//                                      <code>" once the saver has ended
//   saver_probe describe SCR           what Windows shows of the file: "file version:
//                                      a.b.c.d", "product version: a.b.c.d", "string
//                                      <name>: <value>" for each text of its version
//                                      resource, "icons: <count>" and "manifest: <line>"
//                                      for each line of its manifest
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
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
    wchar_t text[1024] = L"";
    GetClassNameW(child, className, 128);
    // WM_GETTEXT reaches another process's edit controls, where GetWindowTextW does not.
    SendMessageW(child, WM_GETTEXT, 1024, LPARAM(text));
    bool checked = std::wstring(className) == L"Button" && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::printf("control %d %s: %s%s\n", GetDlgCtrlID(child), Narrow(className).c_str(), Narrow(text).c_str(),
                checked ? " [checked]" : "");
    return TRUE;
}

std::wstring FromUtf8(const char* text)
{
    int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(size_t(units > 0 ? units : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], units);
    wide.resize(wide.size() - 1);
    return wide;
}

// Clicks the button the way a user's click reaches the dialog; true once the dialog is gone.
bool Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
    for (int i = 0; i < 50 && IsWindow(dialog); ++i)
        Sleep(100);
    if (!IsWindow(dialog))
    {
        std::printf("closed\n");
        return true;
    }
    std::printf("still open\n");
    EnumChildWindows(dialog, PrintChild, 0);
    return false;
}

int Dialog(const char* title, int seconds, int actionCount, char** actions)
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

    bool pressed = false;
    for (int i = 0; i < actionCount; ++i)
    {
        std::string action = actions[i];
        if (action == "set" && i + 2 < actionCount)
        {
            std::wstring text = FromUtf8(actions[i + 2]);
            SendDlgItemMessageW(dialog, std::atoi(actions[i + 1]), WM_SETTEXT, 0, LPARAM(text.c_str()));
            i += 2;
        }
        else if (action == "check" && i + 2 < actionCount)
        {
            SendDlgItemMessageW(dialog, std::atoi(actions[i + 1]), BM_SETCHECK,
                                std::atoi(actions[i + 2]) ? BST_CHECKED : BST_UNCHECKED, 0);
            i += 2;
        }
        else if (action == "press" && i + 1 < actionCount)
        {
            pressed = true;
            if (Press(dialog, std::atoi(actions[++i])))
                break;
        }
        else
        {
            std::printf("unknown action %s\n", action.c_str());
            return 2;
        }
        std::fflush(stdout);
    }
    if (!pressed)
        Press(dialog, IDOK);
    std::fflush(stdout);
    return IsWindow(dialog) ? 1 : 0;
}

struct BoxSearch
{
    DWORD process; // 0: any
    HWND found;
};

BOOL CALLBACK FindBoxProc(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    wchar_t className[64] = L"";
    GetClassNameW(window, className, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window) && (!search->process || process == search->process))
    {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible message box (dialog class) of the process, or of any process for 0.
HWND FindBox(DWORD process)
{
    BoxSearch search = {process, nullptr};
    EnumWindows(FindBoxProc, LPARAM(&search));
    return search.found;
}

// Waits for a message box and prints what a user sees of it and whose it is; leaves it open.
int Box(int seconds)
{
    HWND box = nullptr;
    for (int i = 0; i < seconds * 10 && !box; ++i)
    {
        box = FindBox(0);
        if (!box)
            Sleep(100);
    }
    if (!box)
    {
        std::printf("no box\n");
        return 1;
    }
    Sleep(300); // the box finishes WM_INITDIALOG
    wchar_t text[1024] = L"";
    GetWindowTextW(box, text, 1024);
    std::printf("title: %s\n", Narrow(text).c_str());
    text[0] = 0;
    GetDlgItemTextW(box, 0xFFFF, text, 1024); // the message's static control
    std::printf("text: %s\n", Narrow(text).c_str());
    HWND owner = GetWindow(box, GW_OWNER);
    wchar_t ownerClass[128] = L"none";
    if (owner)
        GetClassNameW(owner, ownerClass, 128);
    std::printf("owner: %s\n", Narrow(ownerClass).c_str());
    std::printf("topmost: %s\n", (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "yes" : "no");
    // What the screen shows around the box: the window at each corner and edge of the screen.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const POINT around[] = {{2, 2}, {width - 3, 2}, {2, height - 3}, {width - 3, height - 3}, {width / 2, 2},
                            {width / 2, height - 3}};
    std::string covered = "yes";
    for (POINT point : around)
    {
        HWND top = GetAncestor(WindowFromPoint(point), GA_ROOT);
        wchar_t topClass[128] = L"none";
        if (top)
            GetClassNameW(top, topClass, 128);
        if (top != box && Narrow(topClass) != "WindowsScreenSaverClass")
            covered = "no (" + Narrow(topClass) + " at " + std::to_string(point.x) + "," + std::to_string(point.y) + ")";
    }
    std::printf("covered: %s\n", covered.c_str());
    std::printf("foreground: %s\n", GetForegroundWindow() == box ? "yes" : "no");
    std::fflush(stdout);
    return 0;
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

    // A preview shows no box: any box of the saver's process is reported.
    bool boxSeen = false;
    for (int i = 0; i < seconds * 10; ++i)
    {
        Pump(100);
        HWND box = FindBox(process.dwProcessId);
        if (box && !boxSeen)
        {
            boxSeen = true;
            wchar_t title[256] = L"";
            GetWindowTextW(box, title, 256);
            std::printf("box: %s\n", Narrow(title).c_str());
            std::fflush(stdout);
        }
    }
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

void PrintVersion(const char* label, DWORD high, DWORD low)
{
    std::printf("%s: %lu.%lu.%lu.%lu\n", label, (unsigned long)HIWORD(high), (unsigned long)LOWORD(high),
                (unsigned long)HIWORD(low), (unsigned long)LOWORD(low));
}

// Read the way Explorer's Properties > Details reads it.
int Describe(const char* file)
{
    std::wstring path = Wide(file);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::string data(size, '\0');
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, &data[0]))
    {
        std::printf("no version resource (%lu)\n", GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(&data[0], L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
    {
        PrintVersion("file version", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        PrintVersion("product version", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    }
    struct Translation
    {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    if (VerQueryValueW(&data[0], L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length))
    {
        for (UINT i = 0; i < length / sizeof(Translation); ++i)
        {
            wchar_t block[64];
            std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations[i].language,
                          translations[i].codePage);
            for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                        L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"})
            {
                wchar_t* text = nullptr;
                UINT chars = 0;
                if (VerQueryValueW(&data[0], (std::wstring(block) + name).c_str(), reinterpret_cast<void**>(&text),
                                   &chars) && text)
                    std::printf("string %s: %s\n", Narrow(name).c_str(), Narrow(text).c_str());
            }
        }
    }
    std::printf("icons: %u\n", ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0));

    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
    if (found)
    {
        const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
        std::string manifest(text, SizeofResource(module, found));
        size_t start = 0;
        for (size_t end; (end = manifest.find('\n', start)) != std::string::npos; start = end + 1)
            std::printf("manifest: %s\n", manifest.substr(start, end - start).c_str());
    }
    if (module)
        FreeLibrary(module);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "dialog")
        return Dialog(argv[2], std::atoi(argv[3]), argc - 4, argv + 4);
    if (argc == 3 && std::string(argv[1]) == "box")
        return Box(std::atoi(argv[2]));
    if (argc == 4 && std::string(argv[1]) == "preview")
        return Preview(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::string(argv[1]) == "describe")
        return Describe(argv[2]);
    std::fprintf(stderr, "usage: saver_probe dialog TITLE SECONDS [ACTION...] | box SECONDS | preview SCR SECONDS | "
                         "describe FILE\n");
    return 2;
}
