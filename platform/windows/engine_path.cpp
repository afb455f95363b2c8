// EngineFilePath on Windows: the system code page when it spells the path, else short names.
#include "platform/win32.h"

#include <string>

namespace
{

std::wstring FromUtf8(const char* text)
{
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 1)
        return std::wstring();
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], size);
    wide.resize(size_t(size) - 1);
    return wide;
}

// The path in the system code page, only when every character has its own form there (no
// best fit: "Ł" must not become "L", which names another folder).
bool ToCodePageExactly(const std::wstring& wide, std::string& narrow)
{
    if (wide.empty())
        return false;
    UINT codePage = GetACP();
    const bool utf8 = codePage == CP_UTF8; // a manifest or the system asked for it
    BOOL defaulted = FALSE;
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* usedDefault = utf8 ? nullptr : &defaulted;
    int size = WideCharToMultiByte(codePage, flags, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, usedDefault);
    if (size <= 0 || defaulted)
        return false;
    narrow.assign(size_t(size), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.c_str(), int(wide.size()), &narrow[0], size, nullptr, usedDefault) !=
            size ||
        defaulted)
        return false;
    return true;
}

std::wstring ShortName(const std::wstring& path)
{
    DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return std::wstring();
    std::wstring shortPath(size, L'\0');
    DWORD length = GetShortPathNameW(path.c_str(), &shortPath[0], size);
    if (length == 0 || length >= size)
        return std::wstring();
    shortPath.resize(length);
    return shortPath;
}

} // namespace

std::string EngineFilePath(const char* path)
{
    if (!path || !*path)
        return std::string();
    std::wstring wide = FromUtf8(path);
    std::string narrow;
    if (ToCodePageExactly(wide, narrow))
        return narrow;
    // The file itself may not exist yet (a log about to be written): the longest part that
    // does gets its short names, the rest follows as it stands.
    std::wstring head = wide;
    std::wstring tail;
    for (;;)
    {
        std::wstring shortHead = ShortName(head);
        if (!shortHead.empty())
        {
            if (ToCodePageExactly(shortHead + tail, narrow))
                return narrow;
            break;
        }
        size_t cut = head.find_last_of(L"\\/");
        if (cut == std::wstring::npos || cut == 0)
            break;
        tail = head.substr(cut) + tail;
        head.resize(cut);
    }
    return path;
}
