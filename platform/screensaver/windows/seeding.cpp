// The Windows side of first-run seeding: the folders, and the file system.
#include "platform/screensaver/api/seeding_files.h"
#include "platform/win32.h"
#include "platform/windows/error_text.h"

namespace platform
{

namespace
{

bool IsFolderPath(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class CWindowsSeedingFiles : public CSeedingFilesBase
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
        DWORD attributes = GetFileAttributesW(WideFromUtf8(path.c_str()).c_str());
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
    // (EngineFilePath). A file an older saver wrote in the code page is not UTF-8 and reads
    // as a folder that is not there, and is renewed.
    bool IsFolder(const std::string& path) override { return IsFolderPath(WideFromUtf8(path.c_str())); }

    bool MakeFolders(const std::string& path) override
    {
        // SHCreateDirectoryExW makes the parents too; an existing folder is success. It wants
        // backslashes only.
        std::string native = path;
        for (char& c : native)
            if (c == '/')
                c = '\\';
        std::wstring wide = WideFromUtf8(native.c_str());
        int result = SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
        if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS)
        {
            if (IsFolderPath(wide))
                return true;
            result = ERROR_DIRECTORY;
        }
        return Failed(DWORD(result));
    }

    bool Read(const std::string& path, std::string* contents) override
    {
        HANDLE file = CreateFileW(WideFromUtf8(path.c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return Failed(GetLastError());
        contents->clear();
        char buffer[65536];
        DWORD read = 0;
        bool ok = true;
        while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0)
            contents->append(buffer, read);
        DWORD error = GetLastError();
        CloseHandle(file);
        return ok || Failed(error);
    }

    EWrite Rename(const std::string& from, const std::string& to) override
    {
        // Without MOVEFILE_REPLACE_EXISTING the move fails when the new name is taken.
        if (MoveFileExW(WideFromUtf8(from.c_str()).c_str(), WideFromUtf8(to.c_str()).c_str(), 0))
            return EWrite::Written;
        DWORD error = GetLastError();
        Failed(error);
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EWrite::Taken : EWrite::Failed;
    }

private:
    static bool Failed(DWORD error)
    {
        LastErrorText() = SystemErrorText(error);
        SetLastError(error);
        return false;
    }
};

// The folder of this module (the .scr), without a trailing separator.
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

} // namespace

ISeedingFiles& PlatformSeedingFiles()
{
    static CWindowsSeedingFiles files;
    return files;
}

// The media folder beside the .scr, the .scr's folder (where the engine's plug-ins are) and
// %APPDATA%\<product>, the folder the host builds its paths in (CSIDL_APPDATA).
SeedingFolders DefaultSeedingFolders(const std::string& product)
{
    std::string module = Utf8FromWide(ModuleFolder().c_str());
    SeedingFolders folders;
    if (!module.empty())
    {
        folders.media = module + "\\media";
        folders.plugins = module;
    }
    wchar_t appData[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        folders.data = PlatformSeedingFiles().Path(Utf8FromWide(appData), product);
    return folders;
}

} // namespace platform
