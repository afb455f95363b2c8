// The POSIX side of first-run seeding: the folders, and the file system.
#include "platform/screensaver/api/seeding_files.h"
#include "platform/win32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef VOTESCAPE_OGRE_PLUGIN_DIR
#define VOTESCAPE_OGRE_PLUGIN_DIR ""
#endif

namespace platform
{

namespace
{

// Follows links, so a link that leads to a folder counts as one; Entry below, with lstat, does not
// follow them.
bool IsFolderPath(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives an empty string when the path cannot be resolved, for instance because a part of it does
// not exist.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string executable(path, size_t(length));
    // Cuts at the last slash: /usr/lib/app/saver gives /usr/lib/app, from which the installed
    // media path leads to /usr/share/votescape/media.
    return executable.substr(0, executable.rfind('/'));
}

// The user's application-data folder (CSIDL_APPDATA: $XDG_DATA_HOME, else
// $HOME/.local/share), resolved as the host's paths are, so that both name one folder.
std::string ApplicationDataFolder()
{
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list)))
        return std::string();
    WCHAR path[MAX_PATH];
    BOOL found = SHGetPathFromIDListW(list, path);
    // The item list belongs to the caller and goes back through the shell's allocator, after the
    // path has been taken from it.
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)))
    {
        allocator->Free(list);
        allocator->Release();
    }
    return found ? Utf8FromWide(path) : std::string();
}

// $VOTESCAPE_MEDIA_DIR when it names a folder, else <exedir>/media (the build tree), else
// <exedir>/../../share/votescape/media (installed), without links; empty when none exists.
std::string FindMediaFolder()
{
    const char* configured = std::getenv("VOTESCAPE_MEDIA_DIR");
    if (configured && IsFolderPath(configured))
        return RealPath(configured);
    std::string folder = ExecutableFolder();
    for (const char* relative : {"/media", "/../../share/votescape/media"})
        if (!folder.empty() && IsFolderPath(folder + relative))
            return RealPath(folder + relative);
    return std::string();
}

// The file system calls behind CSeeding. A call that fails leaves its reason through Failed, for
// the notes to quote.
class CPosixSeedingFiles : public CSeedingFilesBase
{
public:
    std::string Path(const std::string& folder, const std::string& relative) override
    {
        return folder + "/" + relative;
    }

    EEntry Entry(const std::string& path) override
    {
        struct stat info;
        // A link at the name, even a dangling one, is Other, and so is an error besides ENOENT:
        // seeding then neither writes there nor renews it.
        if (lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? EEntry::Missing : EEntry::Other;
        return S_ISREG(info.st_mode) ? EEntry::File : EEntry::Other;
    }

    bool IsFolder(const std::string& path) override { return IsFolderPath(path); }

    bool MakeFolders(const std::string& path) override
    {
        // Makes each parent in turn: /a/b/c gives /a, /a/b, then the whole path when no slash is
        // left. Starting at 1 skips the root's slash.
        for (size_t at = path.find('/', 1);; at = path.find('/', at + 1))
        {
            std::string prefix = path.substr(0, at);
            if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
                return Failed(errno);
            if (at == std::string::npos)
                break;
        }
        // EEXIST also comes from a plain file of that name, so the last word is whether a folder
        // is there.
        return IsFolderPath(path) || Failed(ENOTDIR);
    }

    bool Read(const std::string& path, std::string* contents) override
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream whole;
        // An empty file sets the fail bit on whole, not on in, so it still reads as a success with
        // empty contents.
        whole << in.rdbuf();
        *contents = whole.str();
        return bool(in) || Failed(errno);
    }

    EWrite Rename(const std::string& from, const std::string& to) override
    {
        // rename would replace a file there; this one fails with EEXIST. A file system that
        // cannot do it refuses with EINVAL: a new link fails when the name is taken too.
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return EWrite::Written;
        // errno is from whichever call failed last; EEXIST from either becomes Taken, on which
        // SetAside tries the next name.
        if (errno != EINVAL || link(from.c_str(), to.c_str()) != 0)
        {
            int error = errno;
            Failed(error);
            return error == EEXIST ? EWrite::Taken : EWrite::Failed;
        }
        if (unlink(from.c_str()) != 0)
        {
            // Saved first, since removing the new link may change errno. That removal leaves the
            // file under its old name alone.
            int error = errno;
            unlink(to.c_str());
            Failed(error);
            return EWrite::Failed;
        }
        return EWrite::Written;
    }

private:
    // Returns false so that a caller can record the error and fail in one expression.
    static bool Failed(int error)
    {
        LastErrorText() = std::strerror(error);
        return false;
    }
};

} // namespace

ISeedingFiles& PlatformSeedingFiles()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static CPosixSeedingFiles files;
    return files;
}

SeedingFolders DefaultSeedingFolders(const std::string& product)
{
    std::string data = ApplicationDataFolder();
    // An empty data folder stays empty rather than becoming "/" + product, so Run stops with a
    // note instead of creating folders at the root.
    return {FindMediaFolder(), data.empty() ? data : data + "/" + product, VOTESCAPE_OGRE_PLUGIN_DIR};
}

} // namespace platform
