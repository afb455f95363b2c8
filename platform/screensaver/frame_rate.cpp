// The -fps switch as the system sees it.
#include "platform/screensaver/framework.h"

BOOL WINAPI ScreenSaverShowsFrameRate()
{
    return platform::FrameworkShowsFrameRate() ? TRUE : FALSE;
}
