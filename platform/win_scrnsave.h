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

// Supplied by the framework: default handling of the saver window's messages. Full screen,
// a key, a mouse button or a pointer movement of more than 10 pixels from where the pointer
// was at the start destroys the saver window; in a window of its own, q or Escape does; a
// borrowed window (-root, -window-id, /p) reacts to no input. WM_CLOSE destroys it in every
// mode. Everything else goes to DefWindowProcW. Window thread.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ours besides the framework's names: ScreenSaverShowsFrameRate and ScreenSaverFrameInterval.
#include "platform/extensions.h"

// The framework's instance handle (a token) and whether the saver runs as a preview (/p).
// Set before the saver window exists; read on the window thread.
extern HINSTANCE hMainInstance;
extern BOOL fChildPreview;
