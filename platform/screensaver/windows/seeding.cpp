#include "platform/screensaver/windows/seeding.h"
#include "platform/screensaver/filled_template.h"
#include "platform/win32.h"

#include <fstream>
#include <map>
#include <sstream>

namespace windows_saver
{
namespace
{

struct DefaultFile
{
    const wchar_t* source; // below the media folder
    const wchar_t* target; // in the application-data folder
    bool substitute;       // a template with @PLUGIN_DIR@ and @MEDIA_DIR@
};

const DefaultFile kDefaults[] = {
    {L"config\\plugins.cfg", L"plugins.cfg", true},
    {L"config\\ogre.cfg", L"ogre.cfg", true},
    {L"config\\resources.cfg", L"resources.cfg", true},
    {L"data\\Votescape.xml", L"Votescape.xml", false},
    {L"data\\VotescapePoint.xml", L"VotescapePoint.xml", false},
};

// The engine reads its configuration in the ANSI code page, as the host hands it paths.
std::string ToAnsi(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), &narrow[0], size, nullptr, nullptr);
    return narrow;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolders(const std::wstring& path)
{
    // SHCreateDirectoryExW makes the parents too; an existing folder is success.
    int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}

bool ReadWhole(const std::wstring& path, std::string& contents)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    contents.clear();
    char buffer[65536];
    DWORD read = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0)
        contents.append(buffer, read);
    CloseHandle(file);
    return ok;
}

// Writes the file under a temporary name and moves it into place without replacing: a file
// that appeared meanwhile is not overwritten, and no half file shows.
bool WriteNew(const std::wstring& path, const std::string& contents)
{
    std::wstring temporary = path + L".new" + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, contents.data(), DWORD(contents.size()), &written, nullptr) &&
              written == contents.size() && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok;
}

// Puts contents in place of the file at path, whole or not at all.
bool Replace(const std::wstring& path, const std::string& contents)
{
    std::wstring temporary = path + L".renew" + std::to_wstring(GetCurrentProcessId());
    DeleteFileW(temporary.c_str());
    if (!WriteNew(temporary, contents))
        return false;
    if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

// Whether text is seeding's own work for folders of which one is gone: the folder was moved
// or deleted since the first run (say, run from Downloads, then moved to Program Files), and
// the engine could not start from it. A file the user changed never is.
bool SeededForFoldersGone(const std::string& text, const std::string& pattern)
{
    std::map<std::string, std::string> bound;
    if (!platform::IsFilledTemplate(text, pattern, bound))
        return false;
    for (const auto& value : bound)
        if (GetFileAttributesA(value.second.c_str()) == INVALID_FILE_ATTRIBUTES)
            return true;
    return false;
}

std::wstring ApplicationDataFolder()
{
    // The same folder the host builds its paths in (CSIDL_APPDATA).
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return std::wstring(path) + L"\\Quillmere\\Votescape";
}

} // namespace

std::wstring ModuleFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        DWORD length = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size())
        {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

int SeedApplicationData(const std::wstring& mediaFolder, const std::wstring& pluginFolder,
                        const std::wstring& dataFolder)
{
    if (dataFolder.empty() || !MakeFolders(dataFolder))
        return 0;
    int written = 0;
    for (const DefaultFile& file : kDefaults)
    {
        std::wstring target = dataFolder + L"\\" + file.target;
        std::string text;
        if (!ReadWhole(mediaFolder + L"\\" + file.source, text))
            continue; // the saver reports the missing file when it reads it
        std::string pattern = text;
        if (file.substitute)
        {
            ReplaceAll(text, "@PLUGIN_DIR@", ToAnsi(pluginFolder));
            ReplaceAll(text, "@MEDIA_DIR@", ToAnsi(mediaFolder));
        }
        if (Exists(target))
        {
            // There already, perhaps changed by the user: never overwritten, unless it is
            // seeding's own work for folders that are gone.
            std::string existing;
            if (file.substitute && ReadWhole(target, existing) && existing != text &&
                SeededForFoldersGone(existing, pattern) && Replace(target, text))
                ++written;
            continue;
        }
        if (WriteNew(target, text))
            ++written;
    }
    return written;
}

void SeedApplicationData()
{
    std::wstring module = ModuleFolder();
    if (module.empty())
        return;
    SeedApplicationData(module + L"\\media", module, ApplicationDataFolder());
}

} // namespace windows_saver
