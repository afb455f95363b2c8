// The full-screen layout over monitor lists as Windows and X11 report them: the map on the
// primary monitor whole, every other part of the screen that a monitor shows dark, nothing
// across a bezel. The same cases on both builds.
#include "platform/screensaver/monitor_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using platform::DisplayMonitor;
using platform::ScreenArea;

namespace
{

ScreenArea Area(long left, long top, long width, long height)
{
    ScreenArea area;
    area.left = left, area.top = top, area.right = left + width, area.bottom = top + height;
    return area;
}

DisplayMonitor Monitor(long left, long top, long width, long height, bool primary = false)
{
    DisplayMonitor monitor;
    monitor.area = Area(left, top, width, height);
    monitor.primary = primary;
    return monitor;
}

std::string Text(const ScreenArea& area)
{
    return std::to_string(area.Width()) + "x" + std::to_string(area.Height()) + "+" + std::to_string(area.left) + "+" +
           std::to_string(area.top);
}

std::vector<std::string> Texts(const std::vector<ScreenArea>& areas)
{
    std::vector<std::string> texts;
    for (const ScreenArea& area : areas)
        texts.push_back(Text(area));
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(MonitorLayout, TheMapOnThePrimaryMonitorAndTheOthersDark)
{
    const struct
    {
        const char* what;
        std::vector<DisplayMonitor> monitors;
        ScreenArea screen; // the whole screen, for when no monitor is known
        std::string map;
        std::vector<std::string> dark;
    } cases[] = {
        {"one monitor", {Monitor(0, 0, 1920, 1080, true)}, Area(0, 0, 1920, 1080), "1920x1080+0+0", {}},
        {"no monitor known: the whole screen", {}, Area(0, 0, 3840, 1080), "3840x1080+0+0", {}},
        {"two side by side, the primary left",
         {Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 1920, 1080)},
         Area(0, 0, 3840, 1080),
         "1920x1080+0+0",
         {"1920x1080+1920+0"}},
        // Windows puts the primary monitor at the origin: the one left of it has negative x.
        {"the primary right, the other at negative x",
         {Monitor(0, 0, 1920, 1080, true), Monitor(-1920, 0, 1920, 1080)},
         Area(-1920, 0, 3840, 1080),
         "1920x1080+0+0",
         {"1920x1080+-1920+0"}},
        {"the primary listed second",
         {Monitor(1920, 0, 1920, 1080), Monitor(0, 0, 1920, 1080, true)},
         Area(0, 0, 3840, 1080),
         "1920x1080+0+0",
         {"1920x1080+1920+0"}},
        {"none says it is primary: the first listed",
         {Monitor(1920, 0, 1920, 1080), Monitor(0, 0, 1920, 1080)},
         Area(0, 0, 3840, 1080),
         "1920x1080+1920+0",
         {"1920x1080+0+0"}},
        {"three, the primary in the middle, of other sizes",
         {Monitor(-1280, 200, 1280, 1024), Monitor(0, 0, 2560, 1440, true), Monitor(2560, 360, 1920, 1080)},
         Area(-1280, 0, 5760, 1440),
         "2560x1440+0+0",
         {"1280x1024+-1280+200", "1920x1080+2560+360"}},
        {"stacked, the primary below",
         {Monitor(0, -1080, 1920, 1080), Monitor(0, 0, 1920, 1080, true)},
         Area(0, -1080, 1920, 2160),
         "1920x1080+0+0",
         {"1920x1080+0+-1080"}},
        {"a monitor showing the same picture (cloned) is not covered",
         {Monitor(0, 0, 1920, 1080, true), Monitor(0, 0, 1920, 1080)},
         Area(0, 0, 1920, 1080),
         "1920x1080+0+0",
         {}},
        // X11 lets outputs overlap: what the primary monitor shows stays the map's, the rest
        // of the other monitor is dark, as bands around the map.
        {"overlapping monitors: the rest of the other one dark",
         {Monitor(0, 0, 1920, 1080, true), Monitor(960, 540, 1920, 1080)},
         Area(0, 0, 2880, 1620),
         "1920x1080+0+0",
         {"1920x540+960+1080", "960x540+1920+540"}},
        {"a smaller monitor inside the primary one is not covered",
         {Monitor(0, 0, 3840, 2160, true), Monitor(0, 0, 1920, 1080)},
         Area(0, 0, 3840, 2160),
         "3840x2160+0+0",
         {}},
        {"two others showing the same place are covered once",
         {Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 1920, 1080), Monitor(1920, 0, 1920, 1080)},
         Area(0, 0, 3840, 1080),
         "1920x1080+0+0",
         {"1920x1080+1920+0"}},
        {"a monitor of no size is left out",
         {Monitor(0, 0, 0, 0, true), Monitor(0, 0, 1920, 1080)},
         Area(0, 0, 1920, 1080),
         "1920x1080+0+0",
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        platform::FullScreenLayout layout = platform::LayOutFullScreen(c.monitors, c.screen);
        EXPECT_EQ(Text(layout.map), c.map);
        std::vector<std::string> dark = c.dark;
        std::sort(dark.begin(), dark.end());
        EXPECT_EQ(Texts(layout.dark), dark);
        for (const ScreenArea& part : layout.dark) // nothing dark over the map
            EXPECT_TRUE(part.right <= layout.map.left || part.left >= layout.map.right ||
                        part.bottom <= layout.map.top || part.top >= layout.map.bottom)
                << Text(part);
    }
}

} // namespace
