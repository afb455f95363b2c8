// GetFileAttributesW, CreateDirectoryW and _wfopen over stat(), mkdir() and fopen(); file handles that hold
// locks. Paths arrive in UTF-16 in
// the Windows manner, so '\' is read as a separator and written to the file system as '/'
// (a Windows path cannot contain a '\' in a name, so nothing is lost). errno becomes the
// Windows error codes the callers test for.
#include "platform/kernel/objects.h"
#include "platform/extensions.h"
#include "platform/win_kernel.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// UTF-8 form of a wide path with '\' turned into '/'. False for a null or unconvertible path.
bool ToNativePath(LPCWSTR path, std::string& out)
{
    if (!path)
        return false;
    out = Utf8FromWide(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return true;
}

// Windows tells a missing leaf (ERROR_FILE_NOT_FOUND) from a missing folder on the way to it
// (ERROR_PATH_NOT_FOUND); POSIX says ENOENT for both, so the parent is looked at.
DWORD MissingCode(const std::string& path)
{
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    size_t slash = parent.rfind('/');
    if (slash == std::string::npos)
        parent = ".";
    else
        parent.resize(slash == 0 ? 1 : slash);
    struct stat info;
    if (stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

DWORD ErrorFromErrno(int error, const std::string& path)
{
    switch (error)
    {
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOENT:
        return MissingCode(path);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR path)
{
    std::string native;
    if (!ToNativePath(path, native))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (native.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat info;
    if (stat(native.c_str(), &info) != 0)
    {
        SetLastError(ErrorFromErrno(errno, native));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string native;
    if (!ToNativePath(path, native))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (native.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(native.c_str(), 0777) != 0)
    {
        SetLastError(ErrorFromErrno(errno, native));
        return FALSE;
    }
    return TRUE;
}

namespace
{

// The object behind a file handle: the open file, closed with the last reference.
class FileObject : public platform::KernelObject
{
public:
    explicit FileObject(int fd) : KernelObject(true, false), m_fd(fd) {}
    ~FileObject() override { close(m_fd); }
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE)
{
    std::string native;
    if (creation != OPEN_ALWAYS || !ToNativePath(path, native))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    int fd = open(native.c_str(), mode | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        SetLastError(ErrorFromErrno(errno, native));
        return INVALID_HANDLE_VALUE;
    }
    return platform::PublishHandle(new FileObject(fd));
}

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped)
{
    if (!overlapped || !(flags & LOCKFILE_FAIL_IMMEDIATELY))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::KernelObject* object = platform::ReferenceHandle(file);
    if (!object)
        return FALSE;
    auto* opened = dynamic_cast<FileObject*>(object);
    BOOL locked = FALSE;
    if (!opened)
        SetLastError(ERROR_INVALID_HANDLE);
    else
    {
        struct flock range = {};
        range.l_type = (flags & LOCKFILE_EXCLUSIVE_LOCK) ? F_WRLCK : F_RDLCK;
        range.l_whence = SEEK_SET;
        range.l_start = off_t((uint64_t(overlapped->OffsetHigh) << 32) | overlapped->Offset);
        range.l_len = off_t((uint64_t(bytesHigh) << 32) | bytesLow);
        // An open-file lock: it belongs to this handle, not to the process, so another
        // descriptor of the same file closing in this process does not release it.
        if (fcntl(opened->Fd(), F_OFD_SETLK, &range) == 0)
            locked = TRUE;
        else
            SetLastError((errno == EAGAIN || errno == EACCES) ? ERROR_LOCK_VIOLATION : ErrorFromErrno(errno, ""));
    }
    object->Release();
    return locked;
}

std::FILE* _wfopen(LPCWSTR path, LPCWSTR mode)
{
    std::string native, narrowMode;
    if (!ToNativePath(path, native) || !mode)
    {
        errno = EINVAL;
        return nullptr;
    }
    for (LPCWSTR c = mode; *c; ++c)
        narrowMode += char(*c); // "r", "wb", "a+": ASCII
    return std::fopen(native.c_str(), narrowMode.c_str());
}

namespace
{

bool WriteAll(int fd, const void* bytes, size_t size)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0)
    {
        ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

BOOL FailWrite(const std::string& step, const std::string& path, int error, std::string* why)
{
    SetLastError(ErrorFromErrno(error, path));
    if (why)
        *why = "cannot " + step + " " + path + ": " + std::strerror(error);
    return FALSE;
}

} // namespace

// The new file is linked into place when nothing may be replaced: link() fails when the name
// is taken, where rename() would overwrite.
BOOL WriteFileAtomically(const char* path, const void* bytes, size_t size, DWORD flags, std::string* why)
{
    static std::atomic<unsigned> calls{0};
    std::string native = path ? path : "";
    if (native.empty())
        return FailWrite("write", native, ENOENT, why);
    std::string temporary =
        native + ".tmp-" + std::to_string(long(getpid())) + "-" + std::to_string(calls.fetch_add(1));
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return FailWrite("create", temporary, errno, why);
    bool written = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    int error = errno;
    written = close(fd) == 0 && written;
    if (!written)
    {
        unlink(temporary.c_str());
        return FailWrite("write", temporary, error, why);
    }
    bool placed = (flags & WRITE_REPLACE_EXISTING) ? rename(temporary.c_str(), native.c_str()) == 0
                                                   : link(temporary.c_str(), native.c_str()) == 0;
    error = errno;
    if (!placed || !(flags & WRITE_REPLACE_EXISTING))
        unlink(temporary.c_str());
    return placed ? TRUE : FailWrite("put in place", native, error, why);
}

std::string EngineFilePath(const char* path)
{
    return path ? path : "";
}
