// The executable's resources: the configuration dialog (template 2003) and its picture.
#include "platform/win32.h"
#include "resources/resource.h"

// The bytes of picture.bmp, embedded by the build (see CMakeLists.txt).
extern const BYTE g_pictureBmp[];
extern const size_t g_pictureBmpSize;

namespace
{

const DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

const DLGITEMRESOURCE kConfigureItems[] = {
    {"Button", kButton | BS_DEFPUSHBUTTON, IDOK, "OK", 0, 136, 116, 50, 14},
    {"Button", kButton | BS_PUSHBUTTON, IDCANCEL, "Cancel", 0, 190, 116, 50, 14},
    {"Static", WS_CHILD | WS_VISIBLE | SS_BITMAP, IDC_PICTURE, "", IDB_PICTURE, 16, 17, 133, 62},
    {"Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, -1, "", 0, 7, 7, 233, 101},
    {"Static", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, IDC_VERSION, "Static", 0, 16, 89, 188, 8},
};

const DLGRESOURCE kDialogs[] = {
    {DLG_SCRNSAVECONFIGURE, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 247, 137,
     "Votescape Configuration", "MS Sans Serif", 8, kConfigureItems,
     (int)(sizeof kConfigureItems / sizeof kConfigureItems[0])},
};

const BITMAPRESOURCE kBitmaps[] = {
    {IDB_PICTURE, g_pictureBmp, g_pictureBmpSize},
};

const RESOURCETABLE kResources = {kDialogs, 1, kBitmaps, 1};

// Registered while the program starts, as a module's resources are there when it loads.
const bool g_registered = (RegisterModuleResources(&kResources), true);

} // namespace
