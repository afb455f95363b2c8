// Window classes: one register for the whole process, names compared without case.
#include "platform/user/classes.h"
#include "platform/user/window_table.h"

#include <mutex>
#include <vector>

namespace platform
{

namespace
{
// Keeps the window classes in one vector behind one mutex. Registering refuses a name already
// present and hands out the next atom; lookup copies the entry out under the lock, so the copy
// outlives later changes to the vector. Unregistering is refused while windows of the class exist.
const ATOM kFirstAtom = 0xC000; // where Windows starts the atoms of registered classes
ATOM g_nextAtom = kFirstAtom;

std::mutex& ClassLock()
{
    // Allocated and never deleted, so a thread still running while the process exits does not meet
    // a destroyed mutex.
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<WindowClass>& Classes()
{
    static auto* classes = new std::vector<WindowClass>;
    return *classes;
}

// Under ClassLock.
std::vector<WindowClass>::iterator Find(LPCWSTR name)
{
    auto& classes = Classes();
    // A name whose pointer value fits in 16 bits is an atom and must not be read as text. The
    // iterator is good only while the lock is held, as adding or erasing can move entries.
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (IS_INTRESOURCE(name) ? it->atom == ATOM(reinterpret_cast<uintptr_t>(name)) : SameClassName(it->name, name))
            return it;
    return classes.end();
}
} // namespace

bool LookupClass(LPCWSTR name, WindowClass* found)
{
    if (!name)
        return false;
    std::lock_guard<std::mutex> guard(ClassLock());
    auto it = Find(name);
    if (it == Classes().end())
        return false;
    *found = *it;
    return true;
}

} // namespace platform

using namespace platform;

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || !windowClass->lpszClassName[0])
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(ClassLock());
    if (Find(windowClass->lpszClassName) != Classes().end())
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass added;
    added.name = windowClass->lpszClassName;
    added.atom = g_nextAtom++;
    added.style = windowClass->style;
    added.proc = windowClass->lpfnWndProc;
    added.instance = windowClass->hInstance;
    added.cursor = windowClass->hCursor;
    Classes().push_back(added);
    return added.atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (!className)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    WindowClass found;
    // LookupClass takes the lock itself and the mutex is not recursive, so it must not be held
    // here.
    if (!LookupClass(className, &found))
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (CountWindowsOfClass(found.name) > 0)
    {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(ClassLock());
    // The lock was released after the lookup, so the position is searched anew; a class gone by
    // now still gives TRUE.
    auto it = Find(className);
    if (it != Classes().end())
        Classes().erase(it);
    return TRUE;
}
