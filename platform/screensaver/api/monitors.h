// A full-screen run over several monitors, written once against the Windows API names: the
// layout from the system's monitor list (the map on the primary monitor, the others dark,
// platform/screensaver/monitor_layout.h), and the black windows that keep the others dark.
// Those windows end the saver on input as the saver window does: a click on a dark monitor,
// or a key while one of them has the keyboard, closes it by the same rule.
#pragma once

#include "platform/screensaver/monitor_layout.h"
#include "platform/win32.h"

namespace platform
{

// The monitors as the system lists them (EnumDisplayMonitors, GetMonitorInfoW), and the
// layout over them, the virtual screen standing in when none can be read. Any thread.
std::vector<DisplayMonitor> SystemMonitors();
FullScreenLayout SystemFullScreenLayout();

// Makes a hidden black window over each area, above other programs' windows: background
// is the class's brush (null where a window is black of itself), exStyle the extended
// styles. ShowDarkMonitors shows them as the saver window shows; DestroyDarkMonitors ends
// them with it. Main thread (the saver window's).
void MakeDarkMonitors(const std::vector<ScreenArea>& areas, HBRUSH background, DWORD exStyle);
void ShowDarkMonitors();
// The same from the thread's message loop, for a caller in the middle of another window's
// activation (a hook), where Wine leaves the window being activated unpainted when others
// are shown.
void ShowDarkMonitorsSoon();
void DestroyDarkMonitors();

} // namespace platform
