// First-run seeding of the application-data folder: what an installer does on Windows, the
// same rules on both builds. Missing engine configuration files and data documents are
// created from the defaults in the program's media folder; a file that is there (even a
// broken link) is never touched, except an engine file exactly as seeding wrote it for a
// folder that is gone (the first run was from a build tree since removed, from a prefix or
// a folder since moved): that one is written again for these folders. Plain C++; each
// platform gives the file system (ISeedingFiles) and the folders.
#pragma once

#include <string>
#include <vector>

namespace platform
{

// What seeding needs of the file system. Paths are UTF-8, with '/' between the parts that
// seeding joins (Path turns them into the platform's own). The object keeps no state: any
// thread; LastError speaks of the calling thread's last call.
class ISeedingFiles
{
public:
    enum class EEntry
    {
        Missing,
        File,  // a regular file
        Other, // a folder, a link (even a broken one), anything else
    };
    enum class EWrite
    {
        Written,
        Taken, // a file of that name appeared meanwhile and was left alone
        Failed,
    };

    virtual ~ISeedingFiles() = default;
    // folder + the relative path, with the platform's separators.
    virtual std::string Path(const std::string& folder, const std::string& relative) = 0;
    virtual EEntry Entry(const std::string& path) = 0;
    // Whether a folder named as the engine's files name it exists.
    virtual bool IsFolder(const std::string& engineText) = 0;
    // The folder as the engine's files must name it.
    virtual std::string EngineText(const std::string& folder) = 0;
    // Makes the folder with its parents; true when it is there.
    virtual bool MakeFolders(const std::string& path) = 0;
    virtual bool Read(const std::string& path, std::string* contents) = 0;
    // Creates the file whole or not at all, never over one that is there.
    virtual EWrite WriteNew(const std::string& path, const std::string& contents) = 0;
    // Puts contents in place of the file, whole or not at all.
    virtual bool Replace(const std::string& path, const std::string& contents) = 0;
    // Why the last call failed, for the report.
    virtual std::string LastError() = 0;
};

// This platform's file system. Any thread.
ISeedingFiles& PlatformSeedingFiles();

struct SeedingFolders
{
    std::string media;   // the defaults: config/*.cfg templates, data/*.xml
    std::string data;    // the application-data folder to fill
    std::string plugins; // the engine's plug-in folder, for @PLUGIN_DIR@
};

struct SeedingReport
{
    int written = 0;                // files written, or written again
    std::vector<std::string> notes; // what went wrong or was renewed, a line each
};

// Creates the data folder with its parents and every missing file: plugins.cfg, ogre.cfg and
// resources.cfg from media/config with @PLUGIN_DIR@ and @MEDIA_DIR@ replaced, Votescape.xml
// and VotescapePoint.xml copied from media/data. A problem with one file (a missing default,
// a file that cannot be written) is noted and the others are still done; a file the user
// changed is kept, and the folders it names that do not exist are noted. Main thread,
// before the saver window exists.
SeedingReport SeedApplicationData(ISeedingFiles& files, const SeedingFolders& folders);

// The notes on standard error, each as "votescape: <note>", where both builds report them.
// Any thread.
void PrintSeedingNotes(const SeedingReport& report);

} // namespace platform
