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
BOOL WINAPI RegisterDialogClasses(HINSTANCE instance);

// Supplied by the framework: default handling of the saver window's messages, including
// closing the saver on input in full-screen mode. Window thread.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Our extension: TRUE when the command line asked for the frame rate in a corner (-fps).
// Window thread.
BOOL WINAPI ScreenSaverShowsFrameRate();

// The framework's instance handle and whether the saver runs as a preview. Window thread.
extern HINSTANCE hMainInstance;
extern BOOL fChildPreview;
