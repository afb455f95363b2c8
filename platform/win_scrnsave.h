// The screen-saver framework. The framework owns main(), the command line, the saver window
// and its message loop, and closing on input; the system supplies the three callbacks
// declared below. See platform/screensaver/command_line.h for the command-line forms.
#pragma once

#include "platform/win_user.h"

#define DLG_SCRNSAVECONFIGURE 2003
#define IDS_DESCRIPTION 1

// Supplied by the system.
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HANDLE instance);

// Supplied by the framework: default handling of the saver window's messages. Input that
// closes the saver by the shared rule (platform/screensaver/close_on_input.h: full screen, a
// key, a mouse button or the pointer moving more than 10 pixels from where it was at the
// start; in a window of its own, q or Escape; a borrowed window, nothing) posts WM_CLOSE,
// and WM_CLOSE destroys the window in every mode. Everything else goes to DefWindowProcW.
// Window thread.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ours besides the framework's names: ScreenSaverShowsFrameRate and ScreenSaverFrameInterval.
#include "platform/extensions.h"

// The framework's instance handle (a token) and whether the saver runs as a preview (/p).
// Set before the saver window exists; read on the window thread.
extern HINSTANCE hMainInstance;
extern BOOL fChildPreview;

// The saver window, from its first message (WM_NCCREATE) until it is gone; null before and
// after. The owner of the boxes the system shows. Window thread.
extern HWND hMainWindow;
