// The executable's resources: the configuration dialog (template 2003) and its picture.
// The same template as Votescape.rc, which the Windows build compiles.
#include "platform/win32.h"
#include "resources/resource.h"

// The bytes of picture.bmp, embedded by the build (see CMakeLists.txt).
extern const BYTE g_pictureBmp[];
extern const size_t g_pictureBmpSize;

namespace
{

const DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
const DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
// The settings are shown as the saver would use them, not changed: XScreenSaver's settings
// are where they are changed here. So the fields are read-only and take no tab stop, and the
// keyboard goes to OK first.
const DWORD kField = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;

const DLGITEMRESOURCE kConfigureItems[] = {
    {"Static", WS_CHILD | WS_VISIBLE | SS_BITMAP, IDC_PICTURE, "", IDB_PICTURE, 16, 17, 133, 62},
    {"Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, -1, "", 0, 7, 7, 233, 101},
    {"Static", kLabel | WS_GROUP, IDC_VERSION, "Static", 0, 16, 89, 188, 8},
    {"Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, -1, "Settings", 0, 7, 112, 233, 120},
    {"Static", kLabel, -1, "Feed (a data server, or the URL of a poll document):", 0, 16, 124, 215, 8},
    {"Edit", kField, IDC_FEED, "", 0, 16, 134, 215, 12},
    {"Static", kLabel, -1, "Refresh every", 0, 16, 154, 72, 8},
    {"Edit", kField, IDC_REFRESH, "", 0, 90, 152, 28, 12},
    {"Static", kLabel, -1, "minutes (0: never)", 0, 122, 154, 110, 8},
    {"Static", kLabel, -1, "Time between frames", 0, 16, 170, 72, 8},
    {"Edit", kField, IDC_FRAME_INTERVAL, "", 0, 90, 168, 28, 12},
    {"Static", kLabel, -1, "milliseconds (10 to 1000)", 0, 122, 170, 110, 8},
    {"Button", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, IDC_SHOW_FRAME_RATE, "Show the frame rate", 0,
     16, 185, 150, 10},
    {"Static", kLabel, IDC_SETTINGS_NOTE, "To change them, use XScreenSaver's settings of Votescape.", 0, 16, 199,
     215, 8},
    {"Button", kButton | BS_DEFPUSHBUTTON, IDOK, "OK", 0, 136, 240, 50, 14},
    {"Button", kButton | BS_PUSHBUTTON, IDCANCEL, "Cancel", 0, 190, 240, 50, 14},
};

const DLGRESOURCE kDialogs[] = {
    {DLG_SCRNSAVECONFIGURE, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 247, 261,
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
