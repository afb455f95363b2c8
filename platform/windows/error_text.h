// Internal to the Windows side of the platform: the system's words for an error code.
#pragma once

#include "platform/win32.h"

#include <string>

// FormatMessageW's text in UTF-8, without the closing full stop and line end; "error N"
// when the system has none. Any thread.
std::string SystemErrorText(DWORD error);
