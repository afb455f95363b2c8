// Identifiers of the configuration dialog's resources.
#pragma once

#define IDB_PICTURE 104
#define IDC_PICTURE 1028
#define IDC_VERSION 1030
// The settings: the feed, the refresh interval in minutes, the time between frames in
// milliseconds, the frame rate in a corner, and the line that says what is wrong or where
// the settings are changed.
#define IDC_FEED 1031
#define IDC_REFRESH 1032
#define IDC_FRAME_INTERVAL 1033
#define IDC_SHOW_FRAME_RATE 1034
#define IDC_SETTINGS_NOTE 1035
