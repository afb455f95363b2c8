#include "simple/Files.h"

namespace Simple
{

WideText WideFromUtf8(const char* text)
{
    if (!text || !*text)
        return WideText();
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 1)
        return WideText();
    WideText wide(size_t(size), WCHAR(0));
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], size) != size)
        return WideText();
    wide.resize(size_t(size) - 1);
    // Ill-formed UTF-8 turns into U+FFFD: it would name another file.
    if (Utf8FromWide(wide.c_str()) != text)
        return WideText();
    return wide;
}

std::string Utf8FromWide(const WCHAR* text)
{
    if (!text || !*text)
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string narrow(size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], size, nullptr, nullptr) != size)
        return std::string();
    narrow.resize(size_t(size) - 1);
    return narrow;
}

std::FILE* OpenFile(const char* path, const char* mode)
{
    WideText widePath = WideFromUtf8(path);
    WideText wideMode = WideFromUtf8(mode);
    if (widePath.empty() || wideMode.empty())
        return nullptr;
    return _wfopen(widePath.c_str(), wideMode.c_str());
}

} // namespace Simple
