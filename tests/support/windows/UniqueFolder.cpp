// A new temporary folder on Windows: under %TEMP%, named after the process and the tick
// count, in the ANSI code page like the rest of the test paths.
#include "tests/support/UniqueFolder.h"

#include <windows.h>

namespace support
{

std::string MakeUniqueTempFolder(const std::string& tag)
{
    char base[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH)
        return std::string();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string path = std::string(base) + "votescape-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount() + unsigned(attempt));
        if (CreateDirectoryA(path.c_str(), nullptr))
            return path;
    }
    return std::string();
}

} // namespace support
