// The configuration dialog: title, version line and picture; the picture opens the maker's
// home page and F1 the help page. There are no settings to store.
#include "platform/win32.h"
#include "resources/resource.h"
#include "simple/SString.h"
#include "simple/Settings.h"
#include "votescape/version.h"

#include <string>

namespace
{

const int kVersionMajor = VOTESCAPE_VERSION_MAJOR;
const int kVersionMinor = VOTESCAPE_VERSION_MINOR;

// Loaded by the first dialog and kept for the rest of the process.
HCURSOR g_handCursor = nullptr;

void CenterDialog(HWND dialog)
{
    RECT rect;
    GetWindowRect(dialog, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    MoveWindow(dialog, x, y, width, height, TRUE);
}

// The cursor's position now, not the one carried by the mouse message; edges included.
bool IsCursorOverPicture(HWND dialog)
{
    RECT rect;
    if (!GetWindowRect(GetDlgItem(dialog, IDC_PICTURE), &rect))
        return false;
    POINT cursor;
    if (!GetCursorPos(&cursor))
        return false;
    return rect.left <= cursor.x && cursor.x <= rect.right && rect.top <= cursor.y && cursor.y <= rect.bottom;
}

// The result of the shell is not examined: without a browser the dialog simply stays.
void OpenWebPage(const char* path)
{
    std::string address = "https://" + Simple::GetWebSiteHost() + path;
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, "Statepulse (Press F1 for help)");
        if (!g_handCursor)
            g_handCursor = LoadCursor(nullptr, IDC_HAND);
        Simple::SString version = Simple::FormatString("Statepulse Screensaver %d.%d", kVersionMajor, kVersionMinor);
        SetDlgItemTextA(dialog, IDC_VERSION, version);
        CenterDialog(dialog);
        return TRUE;
    }

    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, 1);
        return TRUE;

    case WM_MOUSEMOVE:
        if (g_handCursor && IsCursorOverPicture(dialog))
            SetCursor(g_handCursor);
        return TRUE;

    case WM_LBUTTONUP:
        if (IsCursorOverPicture(dialog))
            OpenWebPage("/");
        return TRUE;

    case WM_HELP:
        OpenWebPage("/Votescape.html");
        return TRUE;

    default:
        return FALSE;
    }
}
