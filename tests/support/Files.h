// Files of the tests and benchmarks: a temporary folder, whole-file reads and writes, and
// the engine files of an application-data folder.
#pragma once

#include <string>

namespace support
{

// A fresh folder under the temporary directory, removed with everything in it when this goes
// (kept when VOTESCAPE_KEEP_TEST_FILES is set, to look at afterwards). Path() is empty when
// it could not be made.
class CTempFolder
{
public:
    explicit CTempFolder(const std::string& tag = "test"); // votescape-<tag>-XXXXXX
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes content (any bytes) to the file name in the folder; returns its full path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string m_path;
};

// The whole file, empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// xdg/Quillmere/Votescape
std::string AppDataDir(const std::string& xdg);
// Makes the application-data folder under xdg and writes into it what the map reads:
// plugins.cfg, ogre.cfg and resources.cfg from the media's templates with the placeholders
// filled, and the two documents. Returns the folder.
std::string WriteEngineFiles(const std::string& xdg, const std::string& media, const std::string& pluginDir);

} // namespace support
