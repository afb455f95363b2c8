// The configuration dialog: title, version line and picture (the picture opens the maker's
// home page, F1 the help page), and the settings the saver uses. Where the dialog can change
// them (Windows), OK checks them and stores them in the user's registry key, and a value the
// saver could not use is refused with a sentence in the dialog; Cancel stores nothing. Where
// its template shows them read-only (Linux, whose settings come from XScreenSaver), it only
// shows them.
#include "host/SettingsForm.h"
#include "platform/extensions.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "simple/SString.h"
#include "simple/SettingSources.h"
#include "simple/Settings.h"
#include "votescape/version.h"

#include <cstdlib>
#include <string>
#include <vector>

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

// The dialog's texts go through the W functions: a feed may hold characters of any script.
void SetItemText(HWND dialog, int id, const std::string& utf8)
{
    SetDlgItemTextW(dialog, id, WideFromUtf8(utf8.c_str()).c_str());
}

std::string ItemText(HWND dialog, int id)
{
    std::vector<WCHAR> wide(2048, 0);
    GetDlgItemTextW(dialog, id, wide.data(), int(wide.size()));
    return Utf8FromWide(wide.data());
}

// A template whose fields are read-only shows the settings without changing them.
bool ShowsSettingsOnly(HWND dialog)
{
    return (GetWindowLongW(GetDlgItem(dialog, IDC_FEED), GWL_STYLE) & ES_READONLY) != 0;
}

// The values the saver would use now: the environment's where it sets them, else the stored
// ones, else the built-in ones.
void ShowSettings(HWND dialog)
{
    SetItemText(dialog, IDC_FEED, Simple::GetDataServer().given);
    SetItemText(dialog, IDC_REFRESH, std::to_string(Simple::GetRefreshMinutes()));
    SetItemText(dialog, IDC_FRAME_INTERVAL, std::to_string(ScreenSaverFrameInterval(Simple::GetFrameIntervalMs())));
    bool showFrameRate = ScreenSaverShowsFrameRate() || Simple::ShowsFrameRateSetting();
    CheckDlgButton(dialog, IDC_SHOW_FRAME_RATE, showFrameRate ? BST_CHECKED : BST_UNCHECKED);
    if (ShowsSettingsOnly(dialog))
        return;
    // Stored values that an environment variable overrides would seem to do nothing: say so.
    for (const char* variable : {"VOTESCAPE_DATA_SERVER", "VOTESCAPE_REFRESH_MINUTES", "VOTESCAPE_FRAME_INTERVAL_MS"})
    {
        const char* value = std::getenv(variable);
        if (value && *value)
        {
            SetItemText(dialog, IDC_SETTINGS_NOTE, std::string(variable) + " is set: it wins over what is stored here.");
            return;
        }
    }
}

int FieldId(ESettingsField field)
{
    switch (field)
    {
    case ESettingsField::Feed:
        return IDC_FEED;
    case ESettingsField::RefreshMinutes:
        return IDC_REFRESH;
    case ESettingsField::FrameInterval:
        return IDC_FRAME_INTERVAL;
    case ESettingsField::None:
        break;
    }
    return IDOK;
}

// OK: true when the settings were good and are stored; otherwise the dialog says why, with
// the keyboard in the field at fault, and stays open.
bool StoreSettings(HWND dialog)
{
    SSettingsForm form;
    form.feed = ItemText(dialog, IDC_FEED);
    form.refreshMinutes = ItemText(dialog, IDC_REFRESH);
    form.frameInterval = ItemText(dialog, IDC_FRAME_INTERVAL);
    form.showFrameRate = IsDlgButtonChecked(dialog, IDC_SHOW_FRAME_RATE) == BST_CHECKED;
    SSettingsCheck check = CheckSettings(form);
    if (check.wrong != ESettingsField::None)
    {
        SetItemText(dialog, IDC_SETTINGS_NOTE, check.sentence);
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, FieldId(check.wrong))), TRUE);
        return false;
    }
    LSTATUS status = Simple::WriteTextSetting(TEXT("DataServer"), check.feed);
    if (status == ERROR_SUCCESS)
        status = Simple::WriteNumberSetting(TEXT("RefreshMinutes"), check.refreshMinutes);
    if (status == ERROR_SUCCESS)
        status = Simple::WriteNumberSetting(TEXT("FrameInterval"), check.frameIntervalMs);
    if (status == ERROR_SUCCESS)
        status = Simple::WriteNumberSetting(TEXT("ShowFrameRate"), form.showFrameRate ? 1 : 0);
    if (status != ERROR_SUCCESS)
    {
        SetItemText(dialog, IDC_SETTINGS_NOTE,
                    Simple::FormatString("Votescape could not store its settings in the registry (error %ld).",
                                         long(status))
                        .c_str());
        return false;
    }
    return true;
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
        ShowSettings(dialog);
        CenterDialog(dialog);
        return TRUE;
    }

    case WM_COMMAND:
        // The same result for both buttons; only OK stores, and only settings it can use.
        if (LOWORD(wParam) == IDOK && !ShowsSettingsOnly(dialog) && !StoreSettings(dialog))
            return TRUE;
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
