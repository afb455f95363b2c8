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
#define WS_BORDER 0x00800000L
#define WS_DISABLED 0x08000000L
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

// Registers a class by name (process-wide, whatever the instance; names compare without
// case, as on Windows). Returns the class atom, which CreateWindowExW also accepts as the
// name. Fails with ERROR_CLASS_ALREADY_EXISTS when the name is taken, ERROR_INVALID_PARAMETER
// without a name or procedure. Only the procedure, style, instance and cursor are kept.
// Any thread.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST for an unknown class, ERROR_CLASS_HAS_WINDOWS while
// windows of it exist. Any thread.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates a window of a registered class on the calling thread and sends it WM_NCCREATE and
// WM_CREATE (lParam = CREATESTRUCTW*) before returning; a WM_NCCREATE result of FALSE (then
// only WM_NCDESTROY follows) or a WM_CREATE result of -1 (the window is destroyed) returns
// null. A WS_VISIBLE window is shown after WM_CREATE. Fails (null) with
// ERROR_CLASS_DOES_NOT_EXIST for an unknown class, ERROR_INVALID_WINDOW_HANDLE for a dead
// parent, ERROR_INVALID_PARAMETER for WS_CHILD without a parent or an X window without a
// display. CW_USEDEFAULT places at 0, 0 and sizes 640 x 480. Any thread; it becomes the owner.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Hides the window, sends WM_DESTROY to it and then to its descendants (parents first), then
// WM_NCDESTROY children first, freeing each window after its WM_NCDESTROY with its queued
// messages, paint request, timers and X window (a borrowed X window is left alone). The
// window is still valid during both messages; DestroyWindow on it from there does nothing
// more and returns TRUE. Only the owner thread; FALSE with ERROR_ACCESS_DENIED from another
// thread or for the desktop, ERROR_INVALID_WINDOW_HANDLE for a dead handle.
BOOL DestroyWindow(HWND window);

// TRUE while the handle names a live window (or the desktop). Any thread.
BOOL IsWindow(HWND window);

// Default handling: WM_NCCREATE stores the window name and returns TRUE; WM_SETTEXT stores
// the text (and titles the X window) and returns TRUE; WM_CLOSE destroys the window;
// WM_PAINT validates it; everything else returns 0. Owner thread.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A handle that stands for the whole screen; a parent for hidden message windows. Any thread.
HWND GetDesktopWindow();

// Window rectangle in screen coordinates (the desktop's is the screen); the client rectangle
// is the same size at 0, 0 (windows have no frame of their own). FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a dead handle. Any thread.
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
// Moves and sizes the window (position relative to the parent's client area) and sends
// WM_MOVE when the position changed and WM_SIZE when the size changed, through SendMessageW.
// Any thread.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// SW_HIDE unmaps the window; every other command maps it. Returns whether it was visible
// before. A borrowed window is never mapped or unmapped. Any thread.
BOOL ShowWindow(HWND window, int command);
// Whether the window has WS_VISIBLE. Any thread.
BOOL IsWindowVisible(HWND window);
// Gives the window the keyboard focus (raised on the display). A window that is not visible,
// a borrowed one or a child gives FALSE. When another program's window takes the focus from
// it later, the window gets WM_ACTIVATEAPP with wParam FALSE. Any thread.
BOOL SetForegroundWindow(HWND window);
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8
// Sends WM_SETTEXT (the A form converts from UTF-8). Any thread.
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// The owner thread's id; the process id through processId. 0 with
// ERROR_INVALID_WINDOW_HANDLE for a dead handle. Any thread.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// --- Message queues (one per thread, created on first use) ----------------------------------

// Waits for the next message of the calling thread. Messages sent by other threads are
// dispatched in place first; then come posted messages (in order), input from the X server,
// WM_QUIT, WM_PAINT of a window waiting for it, and last WM_TIMER of the timer due earliest
// (generated, never queued, so never twice). The window filter takes the window and its
// descendants; (HWND)-1 takes thread messages only; filterMin = filterMax = 0 takes every
// message. WM_QUIT comes whatever the range, to a loop without a window filter. Returns 0
// for WM_QUIT, -1 with ERROR_INVALID_WINDOW_HANDLE for a dead window filter, otherwise TRUE.
// Calling thread only (its own queue).
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
// As GetMessageW without waiting: FALSE when nothing is there. With PM_NOREMOVE the message
// stays (a timer stays due). Calling thread only.
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

// Key messages carry virtual-key codes only: no WM_CHAR is generated. Returns TRUE for key
// messages. Any thread.
BOOL TranslateMessage(const MSG* message);

// Calls the window procedure of message->hwnd and returns its result; a WM_TIMER with a
// TIMERPROC in lParam calls that procedure instead. After WM_PAINT the window counts as
// painted even if the procedure did not validate it. 0 for a thread message or a dead window.
// Owner thread of the window (0 with ERROR_ACCESS_DENIED from another).
LRESULT DispatchMessageW(const MSG* message);

// Queues a message for the window's owner thread and wakes its loop. Any thread. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a dead window, ERROR_NOT_ENOUGH_QUOTA when 10000 posted
// messages wait already (as on Windows). A null window posts to the calling thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has no queue (it never used one, or has
// ended). Any thread.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the window procedure directly when the caller owns the window. From another thread
// the message is queued for the owner and the caller waits for the result, meanwhile
// answering what other threads send to it (so two threads sending to each other do not
// dead-lock); 0 when the owner thread ends first. 0 with ERROR_INVALID_WINDOW_HANDLE for a
// dead window. Any thread.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks for WM_QUIT with the exit code on the calling thread; GetMessageW returns 0 for it
// after the posted messages and input already there. Calling thread only.
void PostQuitMessage(int exitCode);

// --- Timers -------------------------------------------------------------------------------

// Starts or restarts the timer (window, id) on the window's owner thread, which must be the
// caller (else 0 with ERROR_ACCESS_DENIED). Intervals below 10 ms are raised to 10 ms, as on
// Windows. The clock is GetTickCount (the tests' tick source when set). When it is due and
// the queue has nothing else, GetMessageW returns WM_TIMER with wParam = id and lParam = the
// TIMERPROC (or 0); the next deadline is one interval on, and a timer that fell behind fires
// once, not once per missed interval. Returns the id (non-zero for id 0 too, as on Windows:
// 1 stands for success), 0 on failure. A null window is not supported
// (ERROR_INVALID_PARAMETER). Destroying the window removes its timers.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC timerProc);
// FALSE with ERROR_INVALID_PARAMETER for a timer that does not exist. Owner thread.
BOOL KillTimer(HWND window, UINT_PTR id);

// --- Painting -----------------------------------------------------------------------------

// The update region is the whole client area or nothing. BeginPaint validates it and fills
// rcPaint with the client rectangle; nothing is drawn through the device context, which is a
// token; no WM_ERASEBKGND is sent. Owner thread.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Asks for one WM_PAINT of the whole window, whatever the rectangle. A null window (every
// window) is not supported. Any thread.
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
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
// Copies the control's text, cut to size - 1 units and terminated; the number of units
// copied, 0 for an unknown control. Any thread.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size);

// Edit controls show their text in a box; only the read-only kind is drawn here (the
// templates of this platform's dialogs show settings, they do not take them).
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define ES_NUMBER 0x2000L
// A check box shows its state (BM_GETCHECK, BM_SETCHECK: BST_CHECKED or BST_UNCHECKED); a
// disabled one (WS_DISABLED) is greyed and takes no input.
#define BS_AUTOCHECKBOX 0x00000003L
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Moves the dialog's keyboard focus: wParam the control when lParam is TRUE. Answered by the
// dialog procedure or not at all: here only buttons take the focus.
#define WM_NEXTDLGCTL 0x0028

// GWL_STYLE: the window's style bits (WS_*, with the control's own); GWL_EXSTYLE the
// extended ones. 0 with ERROR_INVALID_WINDOW_HANDLE for a dead handle, else 0 with
// ERROR_INVALID_INDEX for another index. Any thread.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
LONG GetWindowLongW(HWND window, int index);

// --- Screen, monitors, cursor and common controls -----------------------------------------
// SM_CXSCREEN and SM_CYSCREEN: the size of the primary monitor (below), as on Windows; the
// virtual screen (all monitors) is the X screen, at 0, 0; SM_CMONITORS is the number of
// monitors EnumDisplayMonitors lists. 0 without a display or for other indices. Any thread.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
int GetSystemMetrics(int index);

// The monitors are those of the X server's RandR (1.5) monitor list, in its order, each
// with its rectangle on the screen; the one RandR calls primary is primary, else the first
// listed, so that exactly one is. Without RandR monitors the whole X screen is the one
// monitor. A monitor has no work area of its own (no task bar): rcWork is rcMonitor.
#define MONITORINFOF_PRIMARY 0x00000001
typedef struct tagMONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR monitor, HDC dc, LPRECT area, LPARAM data);
// Calls proc for each monitor that meets clip (every monitor when clip is null), with the
// part of it inside clip, until proc returns FALSE. Only a null device context is supported
// (ERROR_INVALID_PARAMETER otherwise); FALSE, ERROR_INVALID_PARAMETER, without proc. TRUE
// otherwise, also when proc stopped the enumeration. Any thread.
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
// The monitor's rectangles and flags; FALSE with ERROR_INVALID_PARAMETER when cbSize is not
// that of MONITORINFO, ERROR_INVALID_MONITOR_HANDLE for a handle that names no monitor (the
// monitors changed since it was given). Any thread.
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
// The pointer in screen coordinates. FALSE without a display. Any thread.
BOOL GetCursorPos(LPPOINT point);

// The system's arrow and hand only (instance null); anything else is null with
// ERROR_INVALID_PARAMETER. Any thread.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_HAND MAKEINTRESOURCEW(32649)
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
#define LoadCursor LoadCursorW
// Shows the cursor on the calling thread's window under the pointer (null: the default
// pointer) and returns the cursor this thread set before. No WM_SETCURSOR is sent.
// Any thread, for its own windows.
HCURSOR SetCursor(HCURSOR cursor);
// The display count: the pointer is hidden over the calling thread's windows (and over those
// it creates later) while the count is below 0. Returns the new count. Any thread.
int ShowCursor(BOOL show);

// Nothing to do: the dialogs draw their own controls. Any thread.
void InitCommonControls();

// --- Message box --------------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L

// Writes caption and text to standard error, always. Also shows a real modal box (text, an
// OK button; Return, Escape, Space or a click on OK closes it) when the saver has a window of
// its own on a display and VOTESCAPE_NO_DIALOGS is not set; otherwise returns at once. The
// box runs a message loop, as on Windows, during which the calling thread's other windows
// get no input (task-modal whatever the type); a WM_QUIT ends it and is posted again. Owner
// and type are otherwise ignored. Returns IDOK. Any thread.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The same with UTF-16 texts (UTF-8 on the way to standard error and the box). Any thread.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// --- Ours: GetNativeWindowHandle --------------------------------------------------------------
#include "platform/extensions.h"
