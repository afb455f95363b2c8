// First-run seeding of the application-data folder: what an installer does on Windows, the
// same rules on both builds. The system names the files (ScreenSaverApplicationFiles); those
// missing are created from the defaults in the program's media folder. A file that is there
// (even a broken link) is kept, except in two cases where it is seeding's own work:
// - an unchanged copy of what an earlier version put there (known by the content hash that
//   seeding records beside the files, in kSeedingRecord) is replaced by this version's copy;
// - an engine file exactly as seeding wrote it for a folder that is gone (the first run was
//   from a build tree since removed, from a prefix or a folder since moved) is written again
//   for these folders;
// - a file the program cannot use (a document damaged by a crash, a bad edit) is moved aside,
//   under the first free name of "<name>.damaged", "<name>.damaged-2", ..., so that nothing
//   is lost, and the default put in its place.
// A file the user changed is kept, and the report says so when this version ships another
// copy. Plain C++; each platform gives the file system (ISeedingFiles) and the folders.
#pragma once

#include "platform/screensaver/command_line.h"

#include <cstdint>
#include <functional>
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
    // Whether a folder of that name exists, as the engine's files name it.
    virtual bool IsFolder(const std::string& path) = 0;
    // Makes the folder with its parents; true when it is there.
    virtual bool MakeFolders(const std::string& path) = 0;
    virtual bool Read(const std::string& path, std::string* contents) = 0;
    // Creates the file whole or not at all, never over one that is there.
    virtual EWrite WriteNew(const std::string& path, const std::string& contents) = 0;
    // Puts contents in place of the file, whole or not at all.
    virtual bool Replace(const std::string& path, const std::string& contents) = 0;
    // Gives the file at from the name to, never over a file that is there (Taken).
    virtual EWrite Rename(const std::string& from, const std::string& to) = 0;
    // Why the last call failed, for the report.
    virtual std::string LastError() = 0;
};

// This platform's file system. Any thread.
ISeedingFiles& PlatformSeedingFiles();

// One file to seed, as the system names it.
struct SeedingFile
{
    std::string source; // below the media folder, parts joined by '/'
    std::string target; // its name in the data folder
    bool substitute;    // a template: @PLUGIN_DIR@ and @MEDIA_DIR@ are filled in
    // Whether a file of that name can be used (its contents); empty when any can.
    std::function<bool(const std::string&)> usable;
};

struct SeedingFolders
{
    std::string media;   // the defaults
    std::string data;    // the application-data folder to fill
    std::string plugins; // the engine's plug-in folder, for @PLUGIN_DIR@
};

// The folders of this program and user: the media folder, the application-data folder with
// product (the system's "Maker/Product", parts joined by '/') below it, and the engine's
// plug-in folder. A folder that cannot be found is empty. Each platform defines it. Any thread.
SeedingFolders DefaultSeedingFolders(const std::string& product);

// A line of the report: what went wrong, was renewed, kept or moved aside.
struct SeedingNote
{
    std::string text;
    bool missing = false; // about a file that is not in place, so the program cannot start
};

struct SeedingReport
{
    int written = 0; // files written, or written again
    std::vector<SeedingNote> notes;
};

// The record of what seeding wrote, in the data folder: a line per file, "<hash> <name>".
extern const char kSeedingRecord[];

// The content hash of the record (64-bit FNV-1a, in 16 hexadecimal digits). Any thread.
std::string ContentHash(const std::string& contents);

// Whether the saver seeds in this mode: whenever it is about to show the map (full screen,
// a preview, a window of its own or a borrowed one); never for the configuration dialog or
// the password switch, which show no map. Any thread.
bool SeedsInMode(SaverMode mode);

// Creates the data folder with its parents and every missing file of the list, and renews
// the files seeding put there before, by the rules above. A problem with one file (a missing
// default, a file that cannot be written) is noted and the others are still done; a media
// folder that is not there is one note. Main thread, before the saver window exists.
SeedingReport SeedApplicationData(ISeedingFiles& files, const SeedingFolders& folders,
                                  const std::vector<SeedingFile>& list);

// The notes on standard error, each as "votescape: <note>", where both builds report them.
// Any thread.
void PrintSeedingNotes(const SeedingReport& report);

} // namespace platform
