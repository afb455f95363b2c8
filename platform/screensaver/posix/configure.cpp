// The configuration dialog: RegisterDialogClasses, then dialog 2003 with the system's
// dialog procedure, as the Windows framework does for /c.
#include "platform/screensaver/posix/configure.h"
#include "platform/screensaver/command_line.h"
#include "platform/x11/backend.h"
#include "platform/dialog/message_box.h"

#include <cstdio>

namespace platform
{

namespace
{
BOOL(WINAPI* g_configureDialog)(HWND, UINT, WPARAM, LPARAM) = nullptr;

// ScreenSaverConfigureDialog returns a BOOL; a dialog procedure returns an INT_PTR. Calling
// it through a cast pointer would leave the upper half of the result undefined.
INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return g_configureDialog(dialog, message, wParam, lParam);
}
} // namespace

int RunConfiguration(const SaverCallbacks& callbacks)
{
    if (!x11::Available())
    {
        std::fprintf(stderr, "votescape: cannot open the display for the configuration dialog\n");
        return 1;
    }
    SetMessageBoxWindowsAllowed(true);
    if (!callbacks.registerDialogClasses(hMainInstance))
        return 0; // the system declined: no dialog, as on Windows
    // The parent named by /c:ID is a window of the Windows desktop settings; the dialog is
    // shown on its own.
    g_configureDialog = callbacks.configureDialog;
    INT_PTR result = DialogBoxParamW(hMainInstance, MAKEINTRESOURCEW(DLG_SCRNSAVECONFIGURE), nullptr,
                                     ConfigureDialogProc, 0);
    if (result == -1)
        std::fprintf(stderr, "votescape: the configuration dialog could not be shown\n");
    return ConfigurationExitStatus(result);
}

} // namespace platform
