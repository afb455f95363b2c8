// The saver's files in the user's application-data folder: which of them the framework puts
// there from the program's media folder before the saver window exists
// (ScreenSaverApplicationFiles), and where start-up finds them.
#pragma once

#include "platform/win32.h"

#include <string>

// The maker's and the product's folder below the application-data folder.
extern const char kApplicationFolder[];

// The path of a file of that folder, relative to the application-data folder, with the
// platform's separators. Any thread.
std::basic_string<WCHAR> ApplicationFilePath(const char* name);
