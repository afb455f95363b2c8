// The shell allocator and the special folders. An item identifier list here is simply the
// folder's UTF-16 path in a block from the shell allocator, so that callers free it the
// Windows way (IMalloc::Free). CSIDL_APPDATA and CSIDL_LOCAL_APPDATA both resolve to the XDG
// data folder: $XDG_DATA_HOME when it is an absolute path (relative values are ignored, as
// the XDG base-directory rules require), else $HOME/.local/share, with the home folder from
// the password database when HOME is unset. A folder whose bytes are not valid UTF-8 is refused
// (ERROR_NO_UNICODE_TRANSLATION): turned into UTF-16 it would name another folder.
#include "platform/win_shell.h"
#include "platform/win_kernel.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

struct ITEMIDLIST
{
    int length; // characters of the path, without the terminator
    WCHAR path[1];
};

namespace
{

// One allocator for the process over the C heap. Its count is kept for form; it is never
// deleted, as the shell's own allocator lives as long as the process.
class CShellMalloc final : public IMalloc
{
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override { return m_count > 1 ? --m_count : 1; }
    void* Alloc(size_t size) override { return std::malloc(size ? size : 1); }
    void* Realloc(void* block, size_t size) override { return std::realloc(block, size ? size : 1); }
    void Free(void* block) override { std::free(block); }

private:
    std::atomic<ULONG> m_count{1};
};

CShellMalloc g_shellMalloc;

std::string DataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0])
    {
        base = home;
    }
    else
    {
        // getpwuid_r with a buffer of the size the system suggests.
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::string buffer(size_t(size > 0 ? size : 16384), '\0');
        struct passwd entry;
        struct passwd* result = nullptr;
        if (getpwuid_r(getuid(), &entry, &buffer[0], buffer.size(), &result) != 0 || !result ||
            !result->pw_dir || !result->pw_dir[0])
            return std::string();
        base = result->pw_dir;
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base == "/" ? "/.local/share" : base + "/.local/share";
}

} // namespace

HRESULT SHGetMalloc(IMalloc** allocator)
{
    if (!allocator)
        return E_POINTER;
    g_shellMalloc.AddRef();
    *allocator = &g_shellMalloc;
    return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list)
{
    if (!list)
        return E_POINTER;
    *list = nullptr;
    if (folder != CSIDL_APPDATA && folder != CSIDL_LOCAL_APPDATA)
        return E_INVALIDARG;

    std::string path = DataHome();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

    int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), nullptr, 0);
    if (length <= 0)
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    auto* item = static_cast<ITEMIDLIST*>(
        g_shellMalloc.Alloc(offsetof(ITEMIDLIST, path) + (size_t(length) + 1) * sizeof(WCHAR)));
    if (!item)
        return E_OUTOFMEMORY;
    item->length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), int(path.size()), item->path, length);
    item->path[item->length] = 0;

    // Invalid UTF-8 became U+FFFD on the way: the way back then gives other bytes.
    std::string back(size_t(item->length) * 3, '\0');
    int backLength = WideCharToMultiByte(CP_UTF8, 0, item->path, item->length, &back[0], int(back.size()), nullptr,
                                         nullptr);
    if (backLength < 0 || back.compare(0, size_t(backLength), path) != 0 || size_t(backLength) != path.size())
    {
        g_shellMalloc.Free(item);
        return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    }
    *list = item;
    return S_OK;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path)
{
    if (!path)
        return FALSE;
    path[0] = 0;
    if (!list || list->length + 1 > MAX_PATH)
        return FALSE;
    std::memcpy(path, list->path, (size_t(list->length) + 1) * sizeof(WCHAR));
    return TRUE;
}

const char* ApplicationDataFolderFailure(HRESULT result)
{
    if (result == HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION))
        return "the application-data folder ($XDG_DATA_HOME, else the home folder) is not valid UTF-8";
    if (result == HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE))
        return "the application-data folder's path has 260 characters or more";
    return "no application-data folder: neither $XDG_DATA_HOME, $HOME nor the password database names one";
}
