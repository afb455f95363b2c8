// The process's windows and their handles.
#include "platform/user/window_table.h"

#include <unordered_map>

namespace platform
{

namespace
{
// Handles start well above the desktop's and step by 2, so that none is ever 0, the desktop
// handle or (HWND)-1.
const uintptr_t kDesktopHandle = 0x10010;
// Only InsertWindow advances it, under WindowLock: the first window gets 0x20000, the next
// 0x20002.
uintptr_t g_nextHandle = 0x20000;

std::unordered_map<HWND, std::shared_ptr<Window>>& Table()
{
    static auto* table = new std::unordered_map<HWND, std::shared_ptr<Window>>;
    return *table; // never destroyed: windows may be touched by threads still running at exit
}
} // namespace

// This handle is never entered in the table, so the lookups below find nothing for it; IsWindow
// compares against it first.
HWND DesktopWindow()
{
    return reinterpret_cast<HWND>(kDesktopHandle);
}

std::mutex& WindowLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// The raw pointer is good only while the lock is held; afterwards another thread may remove the
// window and free it.
Window* LookupLocked(HWND window)
{
    auto found = Table().find(window);
    return found == Table().end() ? nullptr : found->second.get();
}

std::shared_ptr<Window> FindWindowLocked(HWND window)
{
    auto found = Table().find(window);
    return found == Table().end() ? nullptr : found->second;
}

std::shared_ptr<Window> FindWindow(HWND window)
{
    // WindowLock is not recursive: code already holding it must use the Locked lookups, which also
    // leave the last error alone.
    std::lock_guard<std::mutex> guard(WindowLock());
    auto found = Table().find(window);
    if (found == Table().end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return found->second;
}

// The window's other fields must be filled in before the call, as other threads can find it once
// the lock is released.
HWND InsertWindow(const std::shared_ptr<Window>& window)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    window->handle = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 2;
    Table()[window->handle] = window;
    if (Window* parent = LookupLocked(window->parent))
        parent->children.push_back(window->handle);
    return window->handle;
}

void RemoveWindow(HWND window)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* removed = LookupLocked(window);
    if (!removed)
        return;
    // Done before the erase below, which frees the window if the table held the last reference.
    // Children still in the table keep their parent handle, which then looks up as null.
    if (Window* parent = LookupLocked(removed->parent))
    {
        auto& siblings = parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
            if (*it == window)
            {
                siblings.erase(it);
                break;
            }
    }
    Table().erase(window);
}

HWND FindByNative(unsigned long native)
{
    // Hidden windows all have 0 here, so a search for it would return an arbitrary one.
    if (native == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    for (auto& entry : Table())
        if (entry.second->native == native)
            return entry.first;
    return nullptr;
}

std::vector<HWND> WindowsOfThread(DWORD threadId)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    std::vector<HWND> roots;
    for (auto& entry : Table())
    {
        Window* parent = LookupLocked(entry.second->parent);
        if (entry.second->ownerThread == threadId && !(parent && parent->ownerThread == threadId))
            roots.push_back(entry.first);
    }
    // Parents before children: each root followed by its subtree.
    std::vector<HWND> ordered;
    std::vector<HWND> pending(roots.rbegin(), roots.rend());
    while (!pending.empty())
    {
        HWND next = pending.back();
        pending.pop_back();
        Window* window = LookupLocked(next);
        // Another thread's child ends the walk here; windows of this thread below it are found as
        // roots of their own, so they are neither lost nor listed twice.
        if (!window || window->ownerThread != threadId)
            continue;
        ordered.push_back(next);
        // Pushed in reverse so that the first child is popped first: A with children B and C, and
        // D under B, gives A, B, D, C.
        pending.insert(pending.end(), window->children.rbegin(), window->children.rend());
    }
    return ordered;
}

int CountWindowsOfClass(const std::u16string& className)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    int count = 0;
    for (auto& entry : Table())
        if (SameClassName(entry.second->className, className))
            ++count;
    return count;
}

bool IsSelfOrDescendantLocked(HWND window, HWND ancestor)
{
    // An owned top-level window has a null parent, so it does not count as a descendant of its
    // owner.
    for (Window* w = LookupLocked(window); w; w = LookupLocked(w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

RECT ScreenRectLocked(const Window& window)
{
    RECT rect = window.rect;
    for (Window* parent = LookupLocked(window.parent); parent; parent = LookupLocked(parent->parent))
    {
        // Both edges move by the parent's left, which keeps the width: 10 to 110 in a parent at
        // 100 becomes 110 to 210.
        rect.left += parent->rect.left;
        rect.right += parent->rect.left;
        rect.top += parent->rect.top;
        rect.bottom += parent->rect.top;
    }
    return rect;
}

bool SameClassName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Subtracting 32 turns 'a' (97) into 'A' (65); characters outside a to z must match
        // exactly.
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - 32) : a[i];
        char16_t y = b[i] >= u'a' && b[i] <= u'z' ? char16_t(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace platform
