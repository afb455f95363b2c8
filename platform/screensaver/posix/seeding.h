// First-run seeding of the application-data folder: what an installer does on Windows.
// Missing engine configuration files and data documents are created from the defaults in
// the program's media folder; a file that is there (even a broken link) is never touched,
// except an engine file exactly as seeding wrote it for a folder that is gone.
#pragma once

#include <string>

namespace platform
{

// Quillmere/Votescape in the user's application-data folder (CSIDL_APPDATA: $XDG_DATA_HOME,
// else $HOME/.local/share); empty when there is none.
std::string ApplicationDataFolder();

// The media folder: $VOTESCAPE_MEDIA_DIR when it names a folder, else <exedir>/media (the
// build tree), else <exedir>/../../share/votescape/media (installed), as an absolute path
// without links; empty when none exists.
std::string FindMediaFolder();

// Creates the folder with its parents and every missing file: plugins.cfg, ogre.cfg and
// resources.cfg from media/config with @PLUGIN_DIR@ and @MEDIA_DIR@ replaced, Votescape.xml
// and VotescapePoint.xml copied from media/data. Each file appears whole or not at all.
// An engine file that is exactly the template filled in for other folders, one of which no
// longer exists (the first run was from a build tree since removed, or a moved prefix), is
// written again for these; one the user changed is kept, and the folders it names that do
// not exist are reported. Problems (a missing default, a folder that cannot be made) are
// reported on standard error and the rest goes on. Main thread, before the saver window exists.
void SeedApplicationData(const std::string& mediaFolder, const std::string& dataFolder,
                         const std::string& pluginFolder);

} // namespace platform
