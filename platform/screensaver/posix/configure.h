// Internal to the framework: the configuration dialog (/c).
#pragma once

#include "platform/screensaver/posix/framework.h"

namespace platform
{

// Registers the system's dialog classes and shows dialog 2003 modally; the exit code.
int RunConfiguration(const SaverCallbacks& callbacks);

} // namespace platform
