// Creating and destroying windows, and their default procedure.
#include "platform/user/borrowed.h"
#include "platform/user/classes.h"
#include "platform/user/loop.h"
#include "platform/kernel/utf.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_table.h"
#include "platform/x11/backend.h"

#include <unistd.h>

namespace platform
{

namespace
{

const int kDefaultWidth = 640;
const int kDefaultHeight = 480;

// Removes the window's handle, queued messages, timers and X window. No messages are sent.
void FreeWindow(const std::shared_ptr<Window>& window)
{
    unsigned long native;
    bool borrowed;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        native = window->native;
        borrowed = window->borrowed;
        window->native = 0;
    }
    RemoveWindow(window->handle);
    window->queue->Purge(window->handle);
    if (window->ownerThread == GetCurrentThreadId())
        RemoveTimersOf(*window->queue, window->handle);
    if (native)
    {
        if (borrowed)
            x11::ReleaseBorrowedWindow(native); // never destroyed: it is not ours
        else
            x11::DestroyNativeWindow(native);
        window->queue->nativeWindows.fetch_sub(1);
    }
}

// The window and its descendants, parents first; each is marked as being destroyed.
std::vector<std::shared_ptr<Window>> MarkSubtree(HWND root)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    std::vector<std::shared_ptr<Window>> ordered;
    std::vector<HWND> pending{root};
    while (!pending.empty())
    {
        HWND next = pending.back();
        pending.pop_back();
        Window* window = LookupLocked(next);
        if (!window || (window->destroying && next != root))
            continue;
        window->destroying = true;
        ordered.push_back(FindWindowLocked(next));
        pending.insert(pending.end(), window->children.rbegin(), window->children.rend());
    }
    return ordered;
}

} // namespace

// Called when a thread ends with windows still open: they go without messages, as the thread
// that would receive them is gone.
void ForgetWindowsOfEndedThread(DWORD threadId)
{
    std::vector<HWND> windows = WindowsOfThread(threadId);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (std::shared_ptr<Window> window = FindWindow(*it))
            FreeWindow(window);
}

} // namespace platform

using namespace platform;

namespace platform
{

// CreateWindowExW, and the saver's window on a borrowed X window (borrowedNative != 0).
HWND CreateWindowInternal(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                          unsigned long borrowedNative)
{
    WindowClass windowClass;
    if (!LookupClass(className, &windowClass))
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent)
    {
        SetLastError(ERROR_INVALID_PARAMETER); // a child needs a parent
        return nullptr;
    }
    // A child of the desktop, or of a hidden window, is hidden: it has no X window.
    bool hidden = child && parent == GetDesktopWindow();
    unsigned long parentNative = 0;
    if (parent && parent != GetDesktopWindow())
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        Window* parentWindow = LookupLocked(parent);
        if (!parentWindow)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        parentNative = parentWindow->native;
        hidden = hidden || (child && parentNative == 0);
    }

    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
    {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    auto window = std::make_shared<Window>();
    window->proc = windowClass.proc;
    window->className = windowClass.name;
    window->classCursor = windowClass.cursor;
    window->ownerThread = GetCurrentThreadId();
    window->queue = CurrentQueue();
    window->parent = child ? parent : nullptr; // a non-child with a parent is an owned top-level window
    // WS_VISIBLE comes with the showing after WM_CREATE, as on Windows (a borrowed window is
    // shown by its owner).
    window->style = borrowedNative ? style : style & ~DWORD(WS_VISIBLE);
    window->exStyle = exStyle;
    window->rect = RECT{x, y, x + width, y + height};
    if (borrowedNative)
    {
        window->native = borrowedNative;
        window->borrowed = true;
        window->queue->nativeWindows.fetch_add(1);
    }
    else if (!hidden)
    {
        window->native = x11::CreateNativeWindow(child ? parentNative : 0, window->rect, style, exStyle,
                                                 CopyText(windowName));
        if (!window->native)
        {
            SetLastError(ERROR_INVALID_PARAMETER); // no display
            return nullptr;
        }
        window->queue->nativeWindows.fetch_add(1);
        x11::ApplyCursor(window->native, window->classCursor);
    }
    if (window->native)
        x11::SetBufferedEventsWaker(WakeQueuesWithNativeWindows);
    HWND handle = InsertWindow(window);

    CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
    if (!window->proc(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)))
    {
        window->proc(handle, WM_NCDESTROY, 0, 0);
        FreeWindow(window);
        return nullptr;
    }
    if (window->proc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!IsWindow(handle))
        return nullptr; // destroyed while it was being created
    // Shown after WM_CREATE, as on Windows, unless it was shown during it.
    if ((style & WS_VISIBLE) && !borrowedNative)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

HWND CreateBorrowedWindowW(LPCWSTR className, unsigned long native, LPVOID param)
{
    RECT rect;
    if (!x11::AdoptBorrowedWindow(native, &rect))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND window = CreateWindowInternal(0, className, nullptr, WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                       rect.bottom - rect.top, nullptr, nullptr, nullptr, param, native);
    if (!window)
        x11::ReleaseBorrowedWindow(native);
    return window;
}

} // namespace platform

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowInternal(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                                param, 0);
}

BOOL DestroyWindow(HWND handle)
{
    if (handle == GetDesktopWindow())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::shared_ptr<Window> window = FindWindow(handle);
    if (!window)
        return FALSE;
    if (window->ownerThread != GetCurrentThreadId())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        if (window->destroying)
            return TRUE; // already on its way (DestroyWindow from its own WM_DESTROY)
    }
    std::vector<std::shared_ptr<Window>> subtree = MarkSubtree(handle);
    if (window->native && !window->borrowed)
        x11::ShowNativeWindow(window->native, false); // off the screen before WM_DESTROY

    // WM_DESTROY parents first, then WM_NCDESTROY children first, each window freed after
    // its WM_NCDESTROY.
    for (auto& member : subtree)
        SendMessageW(member->handle, WM_DESTROY, 0, 0);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
    {
        SendMessageW((*it)->handle, WM_NCDESTROY, 0, 0);
        FreeWindow(*it);
    }
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    if (window == GetDesktopWindow())
        return TRUE;
    std::lock_guard<std::mutex> guard(WindowLock());
    return LookupLocked(window) != nullptr;
}

HWND GetDesktopWindow()
{
    return DesktopWindow();
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    std::shared_ptr<Window> target = FindWindow(window);
    if (!target)
        return 0;
    if (processId)
        *processId = DWORD(getpid());
    return target->ownerThread;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCREATE: {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName)
            DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(create->lpszName));
        return TRUE;
    }
    case WM_SETTEXT: {
        std::u16string text = CopyText(reinterpret_cast<LPCWSTR>(lParam));
        unsigned long native = 0;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            Window* target = LookupLocked(window);
            if (!target)
                return FALSE;
            target->text = text;
            if (!target->parent && !target->borrowed)
                native = target->native;
        }
        if (native)
            x11::SetNativeTitle(native, text);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return 0;
    }
}
