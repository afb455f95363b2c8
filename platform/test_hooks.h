// Hooks for tests only; the saver never calls these.
#pragma once

#include "platform/win_types.h"

// Replaces the clock behind GetTickCount and the message loops' timers (null restores the
// monotonic clock). While it is set, a waiting loop looks at the clock every few
// milliseconds, so time moved forward by the test is seen without a wake-up. Any thread; the
// source itself is called from every thread that asks for the time.
typedef DWORD (*TickSource)();
void SetTickSourceForTesting(TickSource source);
