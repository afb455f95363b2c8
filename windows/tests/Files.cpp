// The test support's files on Windows: the same contract as tests/support/Files.cpp, with a
// temporary folder under %TEMP% and paths kept in the ANSI code page.
#include "tests/support/Files.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace support
{

// Leaves m_path empty when no folder could be made; callers check Path() for that.
CTempFolder::CTempFolder(const std::string& tag)
{
    char base[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof base, base);
    // A length above MAX_PATH is the size the call wanted, with no usable path in base.
    if (length == 0 || length > MAX_PATH)
        return;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // The process id keeps parallel runs apart, and the attempt number changes the name even
        // while the tick count stands still: 5000, then 5001.
        std::string path = std::string(base) + "votescape-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount() + unsigned(attempt));
        // Fails on a name that exists, so a folder left by another run is never taken over.
        if (CreateDirectoryA(path.c_str(), nullptr))
        {
            m_path = path;
            return;
        }
    }
}

CTempFolder::~CTempFolder()
{
    if (!m_path.empty() && !std::getenv("VOTESCAPE_KEEP_TEST_FILES"))
    {
        std::error_code ignored;
        // The error_code form does not throw, as a destructor must not; a file still open merely
        // stays behind.
        std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
    }
}

std::string CTempFolder::Write(const std::string& name, const std::string& content) const
{
    std::string path = File(name);
    WriteFile(path, content);
    return path;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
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
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa".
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
    // Must come before the writes, since ofstream creates files but not folders.
    std::filesystem::create_directories(std::filesystem::path(appData), ignored);
    WriteFile(appData + "/plugins.cfg",
              ReplaceAll(ReadFile(media + "/config/plugins.cfg"), "@PLUGIN_DIR@", pluginDir));
    WriteFile(appData + "/ogre.cfg", ReadFile(media + "/config/ogre.cfg"));
    WriteFile(appData + "/resources.cfg", ReplaceAll(ReadFile(media + "/config/resources.cfg"), "@MEDIA_DIR@", media));
    WriteFile(appData + "/Votescape.xml", ReadFile(media + "/data/Votescape.xml"));
    WriteFile(appData + "/VotescapePoint.xml", ReadFile(media + "/data/VotescapePoint.xml"));
    return appData;
}

} // namespace support
