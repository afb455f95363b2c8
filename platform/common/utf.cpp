// The UTF-16 and UTF-8 pair of the extensions, over the system's own conversions: the same
// code on Windows and on POSIX, where those calls are the platform's.
#include "platform/win32.h"

std::basic_string<WCHAR> WideFromUtf8(const char* text)
{
    if (!text || !*text)
        return std::basic_string<WCHAR>();
    int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 1)
        return std::basic_string<WCHAR>();
    std::basic_string<WCHAR> wide(size_t(size), WCHAR(0));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &wide[0], size) != size)
        return std::basic_string<WCHAR>();
    wide.resize(size_t(size) - 1);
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
