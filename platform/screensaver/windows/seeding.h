// The Windows side of first-run seeding (platform/screensaver/seeding.h): the folders beside
// the .scr and %APPDATA%\Quillmere\Votescape, and the file system.
#pragma once

#include "platform/screensaver/seeding.h"

#include <string>

namespace platform
{

// The folder of this module (the .scr), without a trailing separator. Any thread.
std::wstring ModuleFolder();

// The media folder beside the .scr, the .scr's folder (where the engine's plug-ins are) and
// the application-data folder, in UTF-8; a folder that cannot be found is empty. Any thread.
SeedingFolders DefaultSeedingFolders();

} // namespace platform
