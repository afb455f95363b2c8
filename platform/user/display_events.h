// Internal to the window layer: the sink the display's events are pumped into, which turns
// each into a message for the thread owning the window (or a paint request, or the window's
// new place).
#pragma once

#include "platform/x11/backend.h"

namespace platform
{

// The process's sink. Any thread that pumps the display.
x11::IEventSink& DisplayEvents();

} // namespace platform
