/*
 * Turns the process's command line into a saver mode and an optional window handle.
 * ProcessArguments splits the command line into strings, and ParseSaverCommandLine reads the
 * switch from the first and takes a window from the same string or the second. No state is kept
 * between calls.
 */
#include "platform/screensaver/windows/command_line.h"

#include <shellapi.h>

#include <cwchar>
#include <cwctype>

namespace windows_saver
{
namespace
{

// A window handle in decimal, as settings programs pass it.
HWND ParseWindow(const std::wstring& text)
{
    if (text.empty())
        return nullptr;
    wchar_t* end = nullptr;
    // The end pointer catches trailing text: "12ab" stops at 'a' and gives null, as "0" does by
    // its value.
    unsigned long long value = std::wcstoull(text.c_str(), &end, 10);
    if (!end || *end != L'\0')
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
}

} // namespace

SaverCommandLine ParseSaverCommandLine(const std::vector<std::wstring>& arguments)
{
    SaverCommandLine result;
    if (arguments.empty())
        return result; // no switch: the settings dialog, as Windows does

    const std::wstring& first = arguments[0];
    if (first.size() < 2 || (first[0] != L'/' && first[0] != L'-'))
    {
        result.mode = SaverMode::Invalid;
        return result;
    }
    wchar_t letter = wchar_t(std::towlower(first[1]));
    std::wstring rest = first.substr(2);
    // "/p:123" and "/p 123" both leave "123" in rest. After a bare colon, as in "/p:", rest is
    // empty and the next argument is not consulted.
    if (!rest.empty() && rest[0] == L':')
        rest.erase(0, 1);
    else if (rest.empty() && arguments.size() > 1)
        rest = arguments[1];
    else if (!rest.empty())
    {
        result.mode = SaverMode::Invalid; // "/sx" and the like
        return result;
    }

    switch (letter)
    {
    case L's':
        result.mode = SaverMode::FullScreen;
        break;
    case L'c':
        result.mode = SaverMode::Configure;
        result.window = ParseWindow(rest);
        break;
    case L'p':
        result.window = ParseWindow(rest);
        // Preview needs a parent window, so a null handle is refused here, while /c accepts one
        // and stays Configure.
        result.mode = result.window ? SaverMode::Preview : SaverMode::Invalid;
        break;
    case L'a':
        result.mode = SaverMode::Password;
        break;
    default:
        result.mode = SaverMode::Invalid;
        break;
    }
    return result;
}

std::vector<std::wstring> ProcessArguments()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    // An empty list on failure parses as Configure.
    if (!list)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(list[i]);
    // The strings are copied by now; the array and its text are one block, freed once.
    LocalFree(list);
    return arguments;
}

} // namespace windows_saver
