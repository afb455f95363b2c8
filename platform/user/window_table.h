// Internal to the platform layer: the process's windows and their handles.
// One lock guards the table and every field of every window; window procedures are never
// called while it is held. A thread holding it never takes a queue's lock (the order is queue
// lock, then window lock). Handles count up and are never reused while the process runs.
#pragma once

#include "platform/win_user.h"
#include "platform/win_kernel.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

class ThreadQueue;

struct Window
{
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    std::u16string className;
    HCURSOR classCursor = nullptr;
    DWORD ownerThread = 0;
    std::shared_ptr<ThreadQueue> queue; // the owner's
    HWND parent = nullptr;              // null for a top-level window
    std::vector<HWND> children;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{}; // relative to the parent's client area; screen coordinates when top-level
    std::u16string text;
    unsigned long native = 0; // X window id, 0 for a hidden window
    bool borrowed = false;    // the X window belongs to someone else
    bool destroying = false;
};

// The handle standing for the whole screen.
HWND DesktopWindow();

std::mutex& WindowLock();
// Under WindowLock: the live window, or null.
Window* LookupLocked(HWND window);
// Under WindowLock: the live window shared, or null.
std::shared_ptr<Window> FindWindowLocked(HWND window);
// Takes the lock: the live window, or null (then the last error is ERROR_INVALID_WINDOW_HANDLE).
std::shared_ptr<Window> FindWindow(HWND window);
// Takes the lock: gives the window its handle and enters it (and into its parent's children).
HWND InsertWindow(const std::shared_ptr<Window>& window);
// Takes the lock: removes the window from the table and from its parent's children.
void RemoveWindow(HWND window);
// Takes the lock: the window wrapping the X window, or null.
HWND FindByNative(unsigned long native);
// Takes the lock: the live windows owned by the thread, parents before their children.
std::vector<HWND> WindowsOfThread(DWORD threadId);
// Takes the lock: the number of live windows of the class (case-insensitive name).
int CountWindowsOfClass(const std::u16string& className);
// Under WindowLock: true when window is ancestor or one of its descendants.
bool IsSelfOrDescendantLocked(HWND window, HWND ancestor);
// Under WindowLock: the window's rectangle in screen coordinates.
RECT ScreenRectLocked(const Window& window);

// Case-insensitive comparison of class names (ASCII letters fold, as in every name we use).
bool SameClassName(const std::u16string& a, const std::u16string& b);

} // namespace platform
