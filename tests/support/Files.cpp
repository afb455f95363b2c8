/*
 * Gives tests a temporary folder that cleans up after itself, whole-file reads and writes, and a
 * ready application-data folder for the engine. WriteEngineFiles builds on the rest: it reads the
 * media's templates, fills their placeholders and writes the results. Failures are not reported
 * here; an unreadable source simply comes back as empty text.
 */
#include "tests/support/Files.h"
#include "tests/support/UniqueFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace support
{

CTempFolder::CTempFolder(const std::string& tag) : m_path(MakeUniqueTempFolder(tag))
{
}

CTempFolder::~CTempFolder()
{
    if (!m_path.empty() && !std::getenv("VOTESCAPE_KEEP_TEST_FILES"))
    {
        // The error code keeps remove_all from throwing on a file system error, which in a
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::string CTempFolder::Write(const std::string& name, const std::string& content) const
{
    std::string path = File(name);
    WriteFile(path, content);
    return path;
}

std::string ReadFile(const std::string& path)
{
    // Binary here and in WriteFile, so line ends and byte counts survive a round trip on every
    // platform.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement containing the searched text is
    // not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string AppDataDir(const std::string& xdg)
{
    return xdg + "/Quillmere/Votescape";
}

std::string WriteEngineFiles(const std::string& xdg, const std::string& media, const std::string& pluginDir)
{
    const std::string appData = AppDataDir(xdg);
    std::error_code ignored;
    std::filesystem::create_directories(appData, ignored);
    // Both levels are set to owner-only access, whatever the process's umask gave them on
    // creation.
    std::filesystem::permissions(xdg + "/Quillmere", std::filesystem::perms::owner_all, ignored);
    std::filesystem::permissions(appData, std::filesystem::perms::owner_all, ignored);
    WriteFile(appData + "/plugins.cfg",
              ReplaceAll(ReadFile(media + "/config/plugins.cfg"), "@PLUGIN_DIR@", pluginDir));
    WriteFile(appData + "/ogre.cfg", ReadFile(media + "/config/ogre.cfg"));
    WriteFile(appData + "/resources.cfg", ReplaceAll(ReadFile(media + "/config/resources.cfg"), "@MEDIA_DIR@", media));
    WriteFile(appData + "/Votescape.xml", ReadFile(media + "/data/Votescape.xml"));
    WriteFile(appData + "/VotescapePoint.xml", ReadFile(media + "/data/VotescapePoint.xml"));
    return appData;
}

} // namespace support
