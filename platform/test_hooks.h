// Hooks for tests only; the saver never calls these.
#pragma once

#include "platform/win_types.h"

// Replaces the clock behind GetTickCount and the message loops' timers (null restores the
// monotonic clock). Set before the loops under test start; not thread-safe against them.
typedef DWORD (*TickSource)();
void SetTickSourceForTesting(TickSource source);
