// The screen-saver framework's run: being written.
#include "platform/screensaver/framework.h"

namespace platform
{

int RunScreenSaver(int, char**, const SaverCallbacks&)
{
    return 0;
}

} // namespace platform
