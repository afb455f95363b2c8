// The monitors, from the X11 backend's list. A monitor's handle is its place in the list,
// counted from 1, so that no handle is null; it names the same monitor for as long as the
// list stays the same, as on Windows.
#include "platform/win_kernel.h"
#include "platform/win_user.h"
#include "platform/x11/backend.h"

#include <algorithm>

using namespace platform;

namespace
{

HMONITOR HandleOf(size_t index)
{
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1));
}

} // namespace

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data)
{
    if (dc || !proc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<x11::Monitor> monitors = x11::Monitors();
    for (size_t i = 0; i < monitors.size(); ++i)
    {
        RECT area = monitors[i].area;
        if (clip)
        {
            area = RECT{std::max(area.left, clip->left), std::max(area.top, clip->top),
                        std::min(area.right, clip->right), std::min(area.bottom, clip->bottom)};
            if (area.right <= area.left || area.bottom <= area.top)
                continue;
        }
        if (!proc(HandleOf(i), nullptr, &area, data))
            break;
    }
    return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    if (!info || info->cbSize != sizeof(MONITORINFO))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<x11::Monitor> monitors = x11::Monitors();
    uintptr_t number = reinterpret_cast<uintptr_t>(monitor);
    if (number == 0 || number > monitors.size())
    {
        SetLastError(ERROR_INVALID_MONITOR_HANDLE);
        return FALSE;
    }
    const x11::Monitor& chosen = monitors[number - 1];
    info->rcMonitor = chosen.area;
    info->rcWork = chosen.area;
    info->dwFlags = chosen.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
