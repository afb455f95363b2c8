/*
 * Converts path and mode to wide strings and opens the file only if neither came out empty.
 */
#include "simple/Files.h"

namespace Simple
{

std::FILE* OpenFile(const char* path, const char* mode)
{
    std::basic_string<WCHAR> widePath = WideFromUtf8(path);
    std::basic_string<WCHAR> wideMode = WideFromUtf8(mode);
    if (widePath.empty() || wideMode.empty())
        return nullptr;
    return _wfopen(widePath.c_str(), wideMode.c_str());
}

} // namespace Simple
