// The Windows side of first-run seeding: the folders, and files moved into place whole.
#include "platform/screensaver/windows/seeding.h"
#include "platform/win32.h"

namespace platform
{

namespace
{

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), &wide[0], size);
    return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage)
{
    if (wide.empty())
        return std::string();
    int size = WideCharToMultiByte(codePage, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, 0, wide.c_str(), int(wide.size()), &narrow[0], size, nullptr, nullptr);
    return narrow;
}

class CWindowsSeedingFiles : public ISeedingFiles
{
public:
    std::string Path(const std::string& folder, const std::string& relative) override
    {
        std::string path = folder + "\\" + relative;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }

    EEntry Entry(const std::string& path) override
    {
        DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
        {
            DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EEntry::Missing : EEntry::Other;
        }
        bool plain = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
        return plain ? EEntry::File : EEntry::Other;
    }

    // The engine files name the real folders in UTF-8, as every narrow string of the system,
    // whatever the system code page; set-up hands them to the engine in a form it can open
    // (EngineFilePath). A file an older saver wrote in the code page reads as a folder that
    // is not there, and is renewed.
    bool IsFolder(const std::string& engineText) override
    {
        std::wstring wide = Wide(engineText);
        if (wide.empty() || Narrow(wide, CP_UTF8) != engineText)
            return false; // not UTF-8
        DWORD attributes = GetFileAttributesW(wide.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::string EngineText(const std::string& folder) override { return folder; }

    bool MakeFolders(const std::string& path) override
    {
        // SHCreateDirectoryExW makes the parents too; an existing folder is success. It wants
        // backslashes only.
        std::string native = path;
        for (char& c : native)
            if (c == '/')
                c = '\\';
        int result = SHCreateDirectoryExW(nullptr, Wide(native).c_str(), nullptr);
        if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS)
        {
            DWORD attributes = GetFileAttributesW(Wide(path).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return true;
            result = ERROR_DIRECTORY;
        }
        SetLastError(DWORD(result));
        return false;
    }

    bool Read(const std::string& path, std::string* contents) override
    {
        HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        contents->clear();
        char buffer[65536];
        DWORD read = 0;
        bool ok = true;
        while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0)
            contents->append(buffer, read);
        CloseHandle(file);
        return ok;
    }

    // Written under a temporary name and moved into place without replacing: a file that
    // appeared meanwhile is not overwritten, and no half file shows.
    EWrite WriteNew(const std::string& path, const std::string& contents) override
    {
        std::wstring target = Wide(path);
        std::wstring temporary = target + L".new" + std::to_wstring(GetCurrentProcessId());
        if (!WriteTemporary(temporary, contents))
            return EWrite::Failed;
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return EWrite::Written;
        DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        SetLastError(error);
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EWrite::Taken : EWrite::Failed;
    }

    bool Replace(const std::string& path, const std::string& contents) override
    {
        std::wstring target = Wide(path);
        std::wstring temporary = target + L".renew" + std::to_wstring(GetCurrentProcessId());
        if (!WriteTemporary(temporary, contents))
            return false;
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        SetLastError(error);
        return false;
    }

    std::string LastError() override
    {
        DWORD error = GetLastError();
        wchar_t* text = nullptr;
        DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
        LocalFree(text);
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
            message.pop_back();
        return message.empty() ? "error " + std::to_string(error) : Narrow(message, CP_UTF8);
    }

private:
    static bool WriteTemporary(const std::wstring& temporary, const std::string& contents)
    {
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        bool ok = WriteFile(file, contents.data(), DWORD(contents.size()), &written, nullptr) &&
                  written == contents.size() && FlushFileBuffers(file);
        DWORD error = GetLastError();
        ok = CloseHandle(file) && ok;
        if (!ok)
        {
            DeleteFileW(temporary.c_str());
            SetLastError(error);
        }
        return ok;
    }
};

std::wstring ApplicationDataFolder()
{
    // The same folder the host builds its paths in (CSIDL_APPDATA).
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return std::wstring(path) + L"\\Quillmere\\Votescape";
}

} // namespace

ISeedingFiles& PlatformSeedingFiles()
{
    static CWindowsSeedingFiles files;
    return files;
}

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

SeedingFolders DefaultSeedingFolders()
{
    std::wstring module = ModuleFolder();
    SeedingFolders folders;
    if (!module.empty())
    {
        folders.media = Narrow(module + L"\\media", CP_UTF8);
        folders.plugins = Narrow(module, CP_UTF8);
    }
    folders.data = Narrow(ApplicationDataFolder(), CP_UTF8);
    return folders;
}

} // namespace platform
