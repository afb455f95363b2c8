// First-run seeding of the application-data folder.
#include "platform/screensaver/posix/seeding.h"
#include "platform/screensaver/filled_template.h"
#include "platform/user/text.h"
#include "platform/win_shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace platform
{

namespace
{

struct DefaultFile
{
    const char* source; // below the media folder
    const char* target; // in the application-data folder
    bool substitute;    // a template with @PLUGIN_DIR@ and @MEDIA_DIR@
};

const DefaultFile kDefaults[] = {
    {"config/plugins.cfg", "plugins.cfg", true},
    {"config/ogre.cfg", "ogre.cfg", true},
    {"config/resources.cfg", "resources.cfg", true},
    {"data/Votescape.xml", "Votescape.xml", false},
    {"data/VotescapePoint.xml", "VotescapePoint.xml", false},
};

bool IsFolder(const std::string& path)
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

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool MakeFolders(const std::string& path)
{
    for (size_t at = path.find('/', 1); ; at = path.find('/', at + 1))
    {
        std::string prefix = path.substr(0, at);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
    }
    return IsFolder(path);
}

// Writes the file under a temporary name and links it into place: link() fails when the name
// is taken, so a file that appeared meanwhile is not overwritten, and no half file shows.
bool WriteNew(const std::string& path, const std::string& contents)
{
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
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
    return ok;
}

std::string ReadWhole(const std::string& path, bool* ok)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    *ok = bool(in);
    return contents.str();
}

// An engine file seeding wrote for another program's folders (the first run was from a
// build tree, or from a prefix since moved) that names a folder which is gone: the engine
// could not start from it. It is written again with this program's folders; a file the user
// changed is left as it is, and the folders it names that are missing are reported.
void RenewIfStale(const std::string& target, const std::string& pattern, const std::string& fresh)
{
    bool ok = false;
    std::string text = ReadWhole(target, &ok);
    if (!ok || text == fresh)
        return;
    std::map<std::string, std::string> bound;
    if (IsFilledTemplate(text, pattern, bound))
    {
        for (const auto& value : bound)
        {
            if (IsFolder(value.second))
                continue;
            std::string temporary = target + ".new";
            std::remove(temporary.c_str());
            if (WriteNew(temporary, fresh) && std::rename(temporary.c_str(), target.c_str()) == 0)
                std::fprintf(stderr, "votescape: %s named the folder %s, which is gone: written again\n",
                             target.c_str(), value.second.c_str());
            else
                std::fprintf(stderr, "votescape: cannot renew %s: %s\n", target.c_str(), std::strerror(errno));
            std::remove(temporary.c_str());
            return;
        }
        return;
    }
    // Changed by the user: only say what will not work.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        for (const char* key : {"FileSystem=", "PluginFolder="})
        {
            size_t length = std::strlen(key);
            if (line.compare(0, length, key) == 0 && !IsFolder(line.substr(length)))
                std::fprintf(stderr, "votescape: %s names the folder %s, which does not exist\n", target.c_str(),
                             line.c_str() + length);
        }
    }
}

} // namespace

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
    if (configured && IsFolder(configured))
        return RealPath(configured);
    std::string folder = ExecutableFolder();
    for (const char* relative : {"/media", "/../../share/votescape/media"})
        if (!folder.empty() && IsFolder(folder + relative))
            return RealPath(folder + relative);
    return std::string();
}

void SeedApplicationData(const std::string& mediaFolder, const std::string& dataFolder,
                         const std::string& pluginFolder)
{
    if (dataFolder.empty() || !MakeFolders(dataFolder))
    {
        std::fprintf(stderr, "votescape: cannot create the folder %s: %s\n", dataFolder.c_str(), std::strerror(errno));
        return;
    }
    for (const DefaultFile& file : kDefaults)
    {
        std::string target = dataFolder + "/" + file.target;
        std::string source = mediaFolder + "/" + file.source;
        bool read = false;
        std::string text = mediaFolder.empty() ? std::string() : ReadWhole(source, &read);
        std::string pattern = text;
        if (read && file.substitute)
        {
            ReplaceAll(text, "@PLUGIN_DIR@", pluginFolder);
            ReplaceAll(text, "@MEDIA_DIR@", mediaFolder);
        }
        struct stat info;
        if (lstat(target.c_str(), &info) == 0)
        {
            // There already, perhaps changed by the user: never overwritten, unless it is
            // seeding's own work for folders that are gone.
            if (read && file.substitute && S_ISREG(info.st_mode))
                RenewIfStale(target, pattern, text);
            continue;
        }
        if (!read)
        {
            std::fprintf(stderr, "votescape: no default for %s (%s is missing)\n", file.target,
                         mediaFolder.empty() ? "the media folder" : source.c_str());
            continue;
        }
        if (!WriteNew(target, text) && errno != EEXIST)
            std::fprintf(stderr, "votescape: cannot write %s: %s\n", target.c_str(), std::strerror(errno));
    }
}

} // namespace platform
