// The one step of the test files that differs between the systems: making a new folder.
#pragma once

#include <string>

namespace support
{

// A new, empty folder votescape-<tag>-<unique> under the system's temporary folder; empty
// when none could be made.
std::string MakeUniqueTempFolder(const std::string& tag);

} // namespace support
