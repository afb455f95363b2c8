// Windows, window classes, per-thread message queues, timers, painting, dialogs, cursors
// and message boxes. A window belongs to the thread that created it; its procedure runs on
// that thread only. Windows created as WS_CHILD of GetDesktopWindow() are hidden message
// windows and need no X11 window; top-level and child windows of a real window are X11
// windows on the process's display.
#pragma once

#include "platform/win_types.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// --- Messages ---------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_HELP 0x0053
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_USER 0x0400

// WM_SIZE wParam.
#define SIZE_RESTORED 0

// Mouse message wParam: buttons and modifier keys held.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual-key codes of WM_KEYDOWN and WM_KEYUP. Letters and digits are their upper-case ASCII
// codes ('A'..'Z', '0'..'9'); a key without a code here arrives as VK_UNKNOWN.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_UNKNOWN 0xFF

// --- Window styles ------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008L
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_GLOBALCLASS 0x4000
#define CW_USEDEFAULT ((int)0x80000000)

typedef struct tagWNDCLASSW
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW;

typedef struct tagCREATESTRUCTW
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW;

typedef struct tagMSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagPAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// --- Window classes and windows -------------------------------------------------------------

// Registers a class by name (process-wide, case-insensitive as on Windows). Fails with
// ERROR_CLASS_ALREADY_EXISTS when the name is taken. Any thread.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates a window of a registered class on the calling thread and sends it WM_NCCREATE and
// WM_CREATE (lParam = CREATESTRUCTW*) before returning; a WM_CREATE result of -1 destroys it
// and returns null. Fails (null, ERROR_CLASS_DOES_NOT_EXIST) for an unknown class.
// Calling thread becomes the owner.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Sends WM_DESTROY then WM_NCDESTROY to the window and its children, removes their queued
// messages and timers, and frees the handle. Only the owner thread; FALSE with
// ERROR_ACCESS_DENIED from another thread, ERROR_INVALID_WINDOW_HANDLE for a dead handle.
BOOL DestroyWindow(HWND window);

// TRUE while the handle names a live window. Any thread.
BOOL IsWindow(HWND window);

// Default handling: WM_CLOSE destroys the window; everything else returns 0. Owner thread.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A handle that stands for the whole screen; a parent for hidden message windows. Any thread.
HWND GetDesktopWindow();

// Window rectangle in screen coordinates. Any thread.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// --- Message queues (one per thread, created on first use) ----------------------------------

// Waits for the next message of the calling thread. Sent and posted messages come first,
// then input and paint, then WM_TIMER of due timers (never queued twice). Returns 0 for
// WM_QUIT, -1 for an invalid window filter, otherwise non-zero. Only the calling thread's queue.
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
// As GetMessageW without waiting: FALSE when nothing is there.
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

BOOL TranslateMessage(const MSG* message);

// Calls the window procedure of message->hwnd; a WM_TIMER with a TIMERPROC in lParam calls
// that procedure instead. Owner thread of the window.
LRESULT DispatchMessageW(const MSG* message);

// Queues a message for the window's owner thread and wakes its loop. Any thread. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a dead window. A null window posts to the calling thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the window procedure directly when the caller owns the window. From another thread
// the message is queued for the owner and the caller waits for the result.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Posts WM_QUIT with the exit code to the calling thread; GetMessageW returns 0 for it once
// the queue holds nothing else to deliver first.
void PostQuitMessage(int exitCode);

// --- Timers -------------------------------------------------------------------------------

// Starts or restarts the timer (window, id) on the window's owner thread, which must be the
// caller. When it is due and the queue has nothing else, GetMessageW returns WM_TIMER with
// wParam = id and lParam = the TIMERPROC (or 0). Returns the id (non-zero for id 0 too, as
// on Windows: 1 stands for success), 0 on failure. A null window is not supported.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC timerProc);
BOOL KillTimer(HWND window, UINT_PTR id);

// --- Painting -----------------------------------------------------------------------------

// Validates the window's update region. Nothing is drawn through the device context, which
// is a placeholder. Owner thread.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// --- Dialogs ------------------------------------------------------------------------------
#define IDOK 1
#define IDCANCEL 2
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define SS_BITMAP 0x0000000EL
#define SS_LEFT 0x00000000L
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_GROUPBOX 0x00000007L

// Shows a modal dialog from a template of the process's resources (identified by number)
// and runs its loop until EndDialog; returns the EndDialog result, -1 on failure.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dialogProc,
                        LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);

// --- Screen, cursor and common controls ---------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
int GetSystemMetrics(int index);
BOOL GetCursorPos(LPPOINT point);

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_HAND MAKEINTRESOURCEW(32649)
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
#define LoadCursor LoadCursorW
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);

void InitCommonControls();

// --- Message box --------------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_TASKMODAL 0x00002000L

// Writes caption and text to standard error, always. Also shows a real modal box when the
// saver has a window of its own on a display and VOTESCAPE_NO_DIALOGS is not set; otherwise
// returns at once. Returns IDOK. Any thread.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// --- Our extension --------------------------------------------------------------------------

// The X11 window id behind a window, 0 for a hidden message window or a dead handle.
// Scene set-up hands it to the engine as the window to render into. Any thread.
unsigned long GetNativeWindowHandle(HWND window);
