#include "host/ApplicationFiles.h"

const char kApplicationFolder[] = "Quillmere/Votescape";

namespace
{

// The engine's configuration (templates that name the plug-in and media folders) and the two
// documents, as they ship.
const SCREENSAVERFILE kSeededFiles[] = {
    {"config/plugins.cfg", "plugins.cfg", TRUE},
    {"config/ogre.cfg", "ogre.cfg", TRUE},
    {"config/resources.cfg", "resources.cfg", TRUE},
    {"data/Votescape.xml", "Votescape.xml", FALSE},
    {"data/VotescapePoint.xml", "VotescapePoint.xml", FALSE},
};

} // namespace

const SCREENSAVERFILES* WINAPI ScreenSaverApplicationFiles()
{
    static const SCREENSAVERFILES files = {kApplicationFolder, kSeededFiles,
                                           int(sizeof kSeededFiles / sizeof kSeededFiles[0])};
    return &files;
}

std::basic_string<WCHAR> ApplicationFilePath(const char* name)
{
    std::basic_string<WCHAR> path = WideFromUtf8((std::string(kApplicationFolder) + "/" + name).c_str());
    for (WCHAR& c : path)
        if (c == WCHAR('/'))
            c = PATH_SEPARATOR;
    return path;
}
