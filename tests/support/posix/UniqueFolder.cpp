// A new temporary folder with mkdtemp.
#include "tests/support/UniqueFolder.h"

#include <filesystem>
#include <stdlib.h>

namespace support
{

std::string MakeUniqueTempFolder(const std::string& tag)
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // mkdtemp replaces the six X in place, so the pattern itself becomes the path; /tmp serves
    // when the system names no temporary folder.
    std::string pattern = (error ? std::filesystem::path("/tmp") : base) / ("votescape-" + tag + "-XXXXXX");
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace support
