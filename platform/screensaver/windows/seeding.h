// First-run seeding of %APPDATA%\Quillmere\Votescape: what an installer would do. Missing
// engine configuration files and data documents are created from the defaults in the media
// folder beside the .scr; a file that is there is never touched, except an engine file
// exactly as seeding wrote it for folders that are gone (the saver's folder was moved).
#pragma once

#include <string>

namespace windows_saver
{

// The folder of this module (the .scr), without a trailing separator. Any thread.
std::wstring ModuleFolder();

// Creates the folder with its parents and every missing file: plugins.cfg, ogre.cfg and
// resources.cfg from <module folder>\media\config with @PLUGIN_DIR@ (the module folder,
// where the engine's plug-ins are) and @MEDIA_DIR@ (the media folder) replaced, and
// Votescape.xml and VotescapePoint.xml copied from media\data. Each file appears whole or not
// at all. A problem with one file leaves the others to be done; the saver then reports what
// is missing. Main thread, before the saver window exists.
void SeedApplicationData();

// The same, with the folders given (for tests). Returns the number of files written or
// written again.
int SeedApplicationData(const std::wstring& mediaFolder, const std::wstring& pluginFolder,
                        const std::wstring& dataFolder);

} // namespace windows_saver
