/*
 * Works out where the kept download lies, in the same folder as the local copy, and tells whether
 * a path names an existing file.
 */
#include "data/loader/KeptDownload.h"

#include "platform/extensions.h"
#include "platform/win32.h"

namespace
{

const char kKeptDownloadName[] = "Votescape-download.xml";

} // namespace

std::string KeptDownloadPath(const std::string& dataPath)
{
    std::string::size_type separator = dataPath.find_last_of("/\\");
    // "maps/poll.xml" gives "maps/Votescape-download.xml"; a path without a separator gives the
    // bare name.
    return separator == std::string::npos ? std::string(kKeptDownloadName)
                                          : dataPath.substr(0, separator + 1) + kKeptDownloadName;
}

bool IsFile(const std::string& path)
{
    const std::basic_string<WCHAR> wide = WideFromUtf8(path.c_str());
    if (wide.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
