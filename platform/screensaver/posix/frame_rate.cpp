// The -fps switch and the -delay option as the system sees them.
#include "platform/screensaver/posix/framework.h"

BOOL WINAPI ScreenSaverShowsFrameRate()
{
    return platform::FrameworkShowsFrameRate() ? TRUE : FALSE;
}

UINT WINAPI ScreenSaverFrameInterval(UINT defaultMs)
{
    return platform::FrameworkFrameInterval(defaultMs);
}
