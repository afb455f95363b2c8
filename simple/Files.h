// Files named by the system's narrow strings, which carry UTF-8 on every platform: opened
// through the wide (UTF-16) calls, so that every name reaches the file system as it is. The
// conversions themselves are the platform's (WideFromUtf8, Utf8FromWide).
#pragma once

#include "platform/win32.h"

#include <cstdio>
#include <string>

namespace Simple
{

// fopen of the file a UTF-8 path names (through _wfopen). Null, as fopen, when it cannot
// be opened or the path is not UTF-8. Any thread.
std::FILE* OpenFile(const char* path, const char* mode);

} // namespace Simple
