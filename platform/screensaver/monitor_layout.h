// Where a full-screen saver draws when the screen is made of several monitors. The map, its
// panel and its tally go on the primary monitor, whole; every other monitor is dark. One
// window over all monitors would put the middle of the map, the tally and "270 to win" on
// the bezel between two of them, and a map on each monitor would show the same tour twice
// at twice the cost of drawing. Plain C++: both builds compile and test this file.
#pragma once

#include <vector>

namespace platform
{

// A rectangle on the screen, in the screen's coordinates (a monitor left of the primary one
// has negative x on Windows); right and bottom are outside it.
struct ScreenArea
{
    long left = 0, top = 0, right = 0, bottom = 0;

    long Width() const { return right - left; }
    long Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const ScreenArea& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

struct DisplayMonitor
{
    ScreenArea area;
    bool primary = false;
};

struct FullScreenLayout
{
    ScreenArea map;                // the saver window
    std::vector<ScreenArea> dark;  // the rest of the monitors, covered in black
};

// The layout for these monitors, in the order the system lists them. The map goes on the
// primary monitor (the first listed when none says it is); the parts of the other monitors
// outside it are dark, so that a monitor that overlaps the primary one, or shows the same
// picture, is covered where it must be and nowhere twice. Without a monitor (the system
// could not list them) the map covers screen, as it did before monitors were known. Any
// thread.
FullScreenLayout LayOutFullScreen(const std::vector<DisplayMonitor>& monitors, const ScreenArea& screen);

} // namespace platform
