// The full-screen saver's layout over the monitors.
#include "platform/screensaver/monitor_layout.h"

#include <algorithm>

namespace platform
{

namespace
{

ScreenArea Area(long left, long top, long right, long bottom)
{
    ScreenArea area;
    area.left = left, area.top = top, area.right = right, area.bottom = bottom;
    return area;
}

// The parts of area outside hole: up to four bands, the full-width ones above and below,
// the ones beside it only as tall as the hole.
std::vector<ScreenArea> Outside(const ScreenArea& area, const ScreenArea& hole)
{
    // Intersection of the two. When they are apart or only touch, a right edge lands at or before
    // its left edge (or bottom at or above top), so Empty() catches it and area comes back whole.
    ScreenArea cut = Area(std::max(area.left, hole.left), std::max(area.top, hole.top),
                          std::min(area.right, hole.right), std::min(area.bottom, hole.bottom));
    if (cut.Empty())
        return {area};
    // The bands do not overlap each other. For area 0,0-1920,1200 and hole 0,0-1920,1080 only the
    // second has any size: 0,1080-1920,1200.
    std::vector<ScreenArea> parts = {
        Area(area.left, area.top, area.right, cut.top),
        Area(area.left, cut.bottom, area.right, area.bottom),
        Area(area.left, cut.top, cut.left, cut.bottom),
        Area(cut.right, cut.top, area.right, cut.bottom),
    };
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const ScreenArea& part) { return part.Empty(); }),
                parts.end());
    return parts;
}

} // namespace

FullScreenLayout LayOutFullScreen(const std::vector<DisplayMonitor>& monitors, const ScreenArea& screen)
{
    // Pointers into the caller's vector, valid for this call. Dropping empty areas here keeps a
    // primary without size from being chosen for the map.
    std::vector<const DisplayMonitor*> usable;
    for (const DisplayMonitor& monitor : monitors)
        if (!monitor.area.Empty())
            usable.push_back(&monitor);

    FullScreenLayout layout;
    layout.map = screen;
    if (usable.empty())
        return layout;
    auto primary = std::find_if(usable.begin(), usable.end(), [](const DisplayMonitor* m) { return m->primary; });
    const DisplayMonitor* chosen = primary != usable.end() ? *primary : usable.front();
    layout.map = chosen->area;

    for (const DisplayMonitor* monitor : usable)
    {
        // Compared by address, not area: a mirror of the chosen monitor goes on to Outside, which
        // returns nothing for it.
        if (monitor == chosen)
            continue;
        // Two other monitors showing the same picture give equal parts; the search keeps one.
        for (const ScreenArea& part : Outside(monitor->area, layout.map))
            if (std::find(layout.dark.begin(), layout.dark.end(), part) == layout.dark.end())
                layout.dark.push_back(part);
    }
    return layout;
}

} // namespace platform
