#include "host/ApplicationFiles.h"

#include "data/format/DataFormats.h"
#include "data/format/KeptDocument.h"
#include "data/format/XMLDocument.h"

#include <cstring>

const char kApplicationFolder[] = "Quillmere/Votescape";

namespace
{

// The poll document as the loader reads it: well-formed (a NUL byte, which the file's reader
// would stop at, included), with the elements and attributes it needs, and figures that
// describe a real count.
BOOL CALLBACK IsReadablePollDocument(const char* bytes, size_t size)
{
    if (std::memchr(bytes, '\0', size))
        return FALSE;
    try
    {
        XMLDocument document;
        document.ParseString(std::string(bytes, size).c_str());
        CKeptDocument records;
        HRESULT result = ReadPollDocument(document, records);
        document.Close();
        return SUCCEEDED(result) ? TRUE : FALSE;
    }
    catch (const XMLException&)
    {
        return FALSE;
    }
}

// The engine's configuration (templates that name the plug-in and media folders) and the two
// documents, as they ship. A poll document the saver cannot read is set aside for the
// shipped one: otherwise it would stop every start until the user found and deleted it.
const SCREENSAVERFILE kSeededFiles[] = {
    {"config/plugins.cfg", "plugins.cfg", TRUE},
    {"config/ogre.cfg", "ogre.cfg", TRUE},
    {"config/resources.cfg", "resources.cfg", TRUE},
    {"data/Votescape.xml", "Votescape.xml", FALSE, IsReadablePollDocument},
    {"data/VotescapePoint.xml", "VotescapePoint.xml", FALSE, nullptr},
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
