#include "host/LogClaim.h"

#include "simple/Files.h"
#include "simple/SString.h"

namespace
{

const int kMostLogs = 16;
HANDLE g_claim = INVALID_HANDLE_VALUE;

// Votescape.log, Votescape-2.log, ...
std::string Numbered(const std::string& path, int number)
{
    if (number == 1)
        return path;
    std::string::size_type dot = path.rfind('.');
    std::string::size_type slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path.size();
    return path.substr(0, dot) + Simple::FormatString("-%d", number).c_str() + path.substr(dot);
}

// The lock is on one byte far beyond any log's end, so that it never stands in the way of
// the engine writing the file through a handle of its own.
bool Claim(const std::string& path, HANDLE* claim)
{
    std::basic_string<WCHAR> wide = WideFromUtf8(path.c_str());
    if (wide.empty())
        return false;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED beyondEnd = {};
    beyondEnd.OffsetHigh = 0x7FFFFFFF;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyondEnd))
    {
        CloseHandle(file);
        return false;
    }
    *claim = file;
    return true;
}

} // namespace

std::string ClaimLogFile(const std::string& path)
{
    ReleaseLogClaim();
    for (int number = 1; number <= kMostLogs; ++number)
    {
        std::string candidate = Numbered(path, number);
        if (Claim(candidate, &g_claim))
            return candidate;
    }
    return path;
}

void ReleaseLogClaim()
{
    if (g_claim != INVALID_HANDLE_VALUE)
        CloseHandle(g_claim);
    g_claim = INVALID_HANDLE_VALUE;
}
