// The framework's steps that call the system, written once against the Windows API names
// (platform/win32.h): both builds compile them, each over its own side of the platform.
#pragma once

#include "platform/screensaver/close_on_input.h"
#include "platform/win32.h"

namespace platform
{

// Where the pointer is on the screen (GetCursorPos), for the close rule. Window thread.
bool ReadPointer(long* x, long* y);

// The first steps of a run that shows the map, the same on both builds, before the saver
// window exists: the close rule starts in the mode with the pointer where it is now (so a
// movement made while the saver starts counts), and the application-data folder is seeded
// with the system's files (ScreenSaverApplicationFiles) when the mode seeds. The seeding
// notes go to standard error, and are kept for the system's log (ScreenSaverSeedingNote).
// Main thread.
void StartSaverRun(SaverMode mode, const SCREENSAVERFILES* files);

} // namespace platform
