// A private X server for the tests that need one.
#pragma once

#include "tests/support/VirtualDisplay.h"

namespace support
{

// The one server of a test executable, started on first use and stopped at exit; DISPLAY
// points at it (the platform opens its display once per process). Null if it did not start.
support::CVirtualDisplay* SharedXvfb();

} // namespace support
