// Identifiers of the configuration dialog's resources.
#pragma once

#define IDB_PICTURE 104
#define IDC_PICTURE 1028
#define IDC_VERSION 1030
