// Window rectangles, position, visibility and text.
#include "platform/kernel/utf.h"
#include "platform/user/window_table.h"
#include "platform/user/thread_queue.h"
#include "platform/x11/backend.h"

using namespace platform;


// Reads and changes the place, visibility and styles kept in the window table, and passes text on
// as WM_SETTEXT. The table is touched under WindowLock; calls to the X11 backend and to window
// procedures that follow a change come after the lock is released, working from values copied out
// under it. The X window of a borrowed window is not moved, shown or focused from here, only its
// table entry changes.
BOOL GetWindowRect(HWND window, LPRECT rect)
{
    if (!rect)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (window == GetDesktopWindow())
    {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* target = LookupLocked(window);
    if (!target)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = ScreenRectLocked(*target);
    return TRUE;
}

// The size comes from the window rectangle with no frame taken off: {100, 50, 740, 530} gives {0,
// 0, 640, 480}.
BOOL GetClientRect(HWND window, LPRECT rect)
{
    RECT screen;
    if (!GetWindowRect(window, &screen))
        return FALSE;
    *rect = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    RECT moved{x, y, x + width, y + height};
    unsigned long native = 0;
    bool resized, repositioned;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        Window* target = LookupLocked(window);
        if (!target)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        RECT old = target->rect;
        resized = old.right - old.left != width || old.bottom - old.top != height;
        repositioned = old.left != x || old.top != y;
        // Stored before the X window moves, so when the display reports the same size back,
        // CDisplayEvents::Configured sees no change and posts no second WM_SIZE.
        target->rect = moved;
        if (!target->borrowed)
            native = target->native;
    }
    if (native)
        x11::MoveNativeWindow(native, moved);
    // Sent without the lock, since a procedure may call back into functions that take it. WORD
    // keeps a negative x out of the high half. Going from {10, 10, 110, 60} to x 10, y 10, width
    // 200, height 50 sends no WM_MOVE, only WM_SIZE with 0x003200C8.
    if (repositioned)
        SendMessageW(window, WM_MOVE, 0, LPARAM(DWORD(WORD(x) | (DWORD(WORD(y)) << 16))));
    if (resized)
        SendMessageW(window, WM_SIZE, SIZE_RESTORED, LPARAM(DWORD(WORD(width) | (DWORD(WORD(height)) << 16))));
    if (repaint)
        InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

BOOL ShowWindow(HWND window, int command)
{
    bool show = command != SW_HIDE;
    bool wasVisible;
    unsigned long native = 0;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        Window* target = LookupLocked(window);
        if (!target)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (target->style & WS_VISIBLE) != 0;
        target->style = show ? (target->style | WS_VISIBLE) : (target->style & ~DWORD(WS_VISIBLE));
        if (!target->borrowed)
            native = target->native;
    }
    // Skipped when the visibility stays the same; the return value tells the state before the
    // call, not success.
    if (native && show != wasVisible)
        x11::ShowNativeWindow(native, show);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* target = LookupLocked(window);
    // Looks at the window's own bit only, so a child of a hidden parent can still count as
    // visible.
    return target && (target->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window)
{
    unsigned long native = 0;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        Window* target = LookupLocked(window);
        // Only a visible top-level window of our own qualifies; otherwise native stays 0 and the
        // call returns FALSE.
        if (target && !target->borrowed && !target->parent && (target->style & WS_VISIBLE))
            native = target->native;
    }
    if (!native)
        return FALSE;
    x11::FocusNativeWindow(native);
    return TRUE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!IsWindow(window) || window == GetDesktopWindow())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    std::u16string wide = WideFromUtf8(text);
    return SetWindowTextW(window, text ? wide.c_str() : nullptr);
}

LONG GetWindowLongW(HWND window, int index)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* target = LookupLocked(window);
    if (!target)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWL_STYLE)
        return LONG(target->style);
    // Other indices end in 0 with ERROR_INVALID_INDEX.
    if (index == GWL_EXSTYLE)
        return LONG(target->exStyle);
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

unsigned long GetNativeWindowHandle(HWND window)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* target = LookupLocked(window);
    return target ? target->native : 0;
}
