// The framework's process-wide variables that the system code reads (the saver window owns
// its boxes; a preview shows none). In the library rather than beside wWinMain, so that the
// system code links without the framework's entry point (in its tests).
#include "platform/win32.h"

HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
BOOL fChildPreview = FALSE;
