// What the scene benchmarks share: a private 1920x1080 Xvfb for the map, the process's
// processor time, and the window thread's messages handed on. Window thread. Header only:
// each benchmark program is one file.
#pragma once

#include "platform/win32.h"
#include "tests/support/VirtualDisplay.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace bench
{

// Processor time of the whole process, all its threads (the software renderer draws on
// threads of its own), in seconds.
inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Dispatches the messages waiting for this thread (the loader's, the window's).
inline void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// Starts display (which ends with it) and points this process at it, with message boxes to
// standard error and a feed on a closed loopback port: the download fails at once, nothing
// leaves the machine, and the map falls back to the local document. False when Xvfb did not
// start (said on standard error).
inline bool StartPrivateDisplay(support::CVirtualDisplay& display)
{
    if (!display.Start(support::SDisplayOptions{"1920x1080x24", true, true}))
    {
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
    setenv("VOTESCAPE_DATA_SERVER", "127.0.0.1:9", 1);
    return true;
}

} // namespace bench
