// GetFileAttributesW and CreateDirectoryW over stat() and mkdir(). Paths arrive in UTF-16 in
// the Windows manner, so '\' is read as a separator and written to the file system as '/'
// (a Windows path cannot contain a '\' in a name, so nothing is lost). errno becomes the
// Windows error codes the callers test for.
#include "platform/win_kernel.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace
{

// UTF-8 form of a wide path with '\' turned into '/'. False for a null or unconvertible path.
bool ToNativePath(LPCWSTR path, std::string& out)
{
    if (!path)
        return false;
    int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return false;
    out.assign(size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, path, -1, &out[0], size, nullptr, nullptr) != size)
        return false;
    out.resize(size_t(size) - 1);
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
