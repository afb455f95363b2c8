// The screen saver's entry point. The framework is in the platform library; the system's
// callbacks are named here so that the linker takes them from the system code.
#include "platform/screensaver/posix/framework.h"

int main(int argc, char** argv)
{
    return platform::RunScreenSaver(argc, argv, {ScreenSaverProc, ScreenSaverConfigureDialog, RegisterDialogClasses,
                                                ScreenSaverApplicationFiles});
}
