// The POSIX side of first-run seeding: the folders, and files written whole by a link.
#include "platform/screensaver/posix/seeding.h"
#include "platform/screensaver/seeding.h"
#include "platform/kernel/utf.h"
#include "platform/win_shell.h"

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

namespace platform
{

namespace
{

bool IsFolderPath(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string executable(path, size_t(length));
    return executable.substr(0, executable.rfind('/'));
}

class CPosixSeedingFiles : public ISeedingFiles
{
public:
    std::string Path(const std::string& folder, const std::string& relative) override
    {
        return folder + "/" + relative;
    }

    EEntry Entry(const std::string& path) override
    {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
            return errno == ENOENT ? EEntry::Missing : EEntry::Other;
        return S_ISREG(info.st_mode) ? EEntry::File : EEntry::Other;
    }

    bool IsFolder(const std::string& engineText) override { return IsFolderPath(engineText); }

    std::string EngineText(const std::string& folder) override { return folder; }

    bool MakeFolders(const std::string& path) override
    {
        for (size_t at = path.find('/', 1);; at = path.find('/', at + 1))
        {
            std::string prefix = path.substr(0, at);
            if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
            if (at == std::string::npos)
                break;
        }
        if (IsFolderPath(path))
            return true;
        errno = ENOTDIR;
        return false;
    }

    bool Read(const std::string& path, std::string* contents) override
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        *contents = whole.str();
        return bool(in);
    }

    // Written under a temporary name and linked into place: link() fails when the name is
    // taken, so a file that appeared meanwhile is not overwritten, and no half file shows.
    EWrite WriteNew(const std::string& path, const std::string& contents) override
    {
        std::string temporary = path + ".XXXXXX";
        int fd = mkstemp(&temporary[0]);
        if (fd < 0)
            return EWrite::Failed;
        fchmod(fd, 0644);
        size_t written = 0;
        while (written < contents.size())
        {
            ssize_t n = write(fd, contents.data() + written, contents.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += size_t(n);
        }
        bool ok = written == contents.size() && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        ok = ok && link(temporary.c_str(), path.c_str()) == 0;
        int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return ok ? EWrite::Written : error == EEXIST ? EWrite::Taken : EWrite::Failed;
    }

    bool Replace(const std::string& path, const std::string& contents) override
    {
        std::string temporary = path + ".new";
        std::remove(temporary.c_str());
        bool ok = WriteNew(temporary, contents) == EWrite::Written && std::rename(temporary.c_str(), path.c_str()) == 0;
        int error = errno;
        std::remove(temporary.c_str());
        errno = error;
        return ok;
    }

    std::string LastError() override { return std::strerror(errno); }
};

} // namespace

ISeedingFiles& PlatformSeedingFiles()
{
    static CPosixSeedingFiles files;
    return files;
}

std::string ApplicationDataFolder()
{
    // The same resolution as the host's paths (CSIDL_APPDATA), so both name one folder.
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list)))
        return std::string();
    WCHAR path[MAX_PATH];
    BOOL found = SHGetPathFromIDListW(list, path);
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)))
    {
        allocator->Free(list);
        allocator->Release();
    }
    return found ? ToUtf8(path) + "/Quillmere/Votescape" : std::string();
}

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

} // namespace platform
