// The POSIX side of first-run seeding (platform/screensaver/seeding.h): where the folders
// are, and the file system.
#pragma once

#include <string>

namespace platform
{

// Quillmere/Votescape in the user's application-data folder (CSIDL_APPDATA: $XDG_DATA_HOME,
// else $HOME/.local/share); empty when there is none. Any thread.
std::string ApplicationDataFolder();

// The media folder: $VOTESCAPE_MEDIA_DIR when it names a folder, else <exedir>/media (the
// build tree), else <exedir>/../../share/votescape/media (installed), as an absolute path
// without links; empty when none exists. Any thread.
std::string FindMediaFolder();

} // namespace platform
