// Internal to the Windows side of the framework: the saver window's input rule.
#pragma once

#include "platform/screensaver/command_line.h"

namespace platform
{

// Starts the close-on-input rule for the saver window about to be made, in this mode and
// with the pointer where it is now. Window thread, before the window exists.
void StartCloseOnInput(SaverMode mode);

} // namespace platform
