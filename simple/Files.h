// Files named by the system's narrow strings, which carry UTF-8 on every platform: opened
// through the wide (UTF-16) calls, so that every name reaches the file system as it is.
#pragma once

#include "platform/win32.h"

#include <cstdio>
#include <string>

namespace Simple
{

typedef std::basic_string<WCHAR> WideText;

// UTF-16 form of a UTF-8 text; empty for a null, empty or ill-formed one. Any thread.
WideText WideFromUtf8(const char* text);

// UTF-8 form of a UTF-16 text; empty for a null or empty one. Any thread.
std::string Utf8FromWide(const WCHAR* text);

// fopen of the file a UTF-8 path names (through _wfopen). Null, as fopen, when it cannot
// be opened or the path is not UTF-8. Any thread.
std::FILE* OpenFile(const char* path, const char* mode);

} // namespace Simple
