// The screen-saver framework. The framework owns main(), the command line, the saver window
// and its message loop, and closing on input; the system supplies the three callbacks
// declared below. See platform/screensaver/ for the command-line forms.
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

// Our extension: TRUE when the command line asked for the frame rate in a corner (-fps).
// Window thread.
BOOL WINAPI ScreenSaverShowsFrameRate();

// Our extension: the interval of the frame timer in milliseconds, as XScreenSaver's -delay
// (microseconds between frames) asks, else defaultMs. Window thread.
UINT WINAPI ScreenSaverFrameInterval(UINT defaultMs);

// The framework's instance handle (a token) and whether the saver runs as a preview (/p).
// Set before the saver window exists; read on the window thread.
extern HINSTANCE hMainInstance;
extern BOOL fChildPreview;
