// What the log says when a download cannot be sent: the WinINet error code, which users can
// look up and quote, and what it means in a few words.
#pragma once

#include "platform/win32.h"

#include <string>

// "error 12038 (the server's certificate is not for this server's name)"; codes not known
// here give the number alone. Any thread.
std::string DescribeInternetError(DWORD error);
