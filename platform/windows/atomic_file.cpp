// WriteFileAtomically on Windows: a new file beside the target, flushed, then moved into
// place; and the system's words for an error.
#include "platform/win32.h"
#include "platform/windows/error_text.h"

#include <atomic>

namespace
{

// Together these bound the wait for a busy target: 51 tries with 50 sleeps of 10 ms between them,
// so roughly half a second.
const int kMoveAttempts = 50;
const DWORD kMoveRetryMs = 10;

BOOL Fail(const std::string& step, const std::wstring& path, DWORD error, std::string* why)
{
    if (why)
        *why = "cannot " + step + " " + Utf8FromWide(path.c_str()) + ": " + SystemErrorText(error);
    // Set last, because building the text above calls system functions that can change the
    // thread's last error.
    SetLastError(error);
    return FALSE;
}

// WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes
// writes of 1, 1 and 0.5. Size 0 writes nothing and succeeds.
bool WriteAll(HANDLE file, const void* bytes, size_t size)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0)
    {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size), written = 0;
        // A write that reports success but moves no bytes counts as failure, else the loop would
        // never end.
        if (!WriteFile(file, at, chunk, &written, nullptr) || written == 0)
            return false;
        at += written;
        size -= written;
    }
    return true;
}

} // namespace

BOOL WriteFileAtomically(const char* path, const void* bytes, size_t size, DWORD flags, std::string* why)
{
    static std::atomic<unsigned> calls{0};
    std::wstring target = WideFromUtf8(path);
    if (target.empty())
        return Fail("write", target, ERROR_INVALID_NAME, why);
    // Process id and counter keep concurrent writers apart; sharing the target's folder makes the
    // move a rename.
    std::wstring temporary = target + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(calls.fetch_add(1));
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail("create", temporary, GetLastError(), why);
    // Flushed before the move, so the target's name does not reach data still in the cache.
    bool written = WriteAll(file, bytes, size) && FlushFileBuffers(file);
    DWORD error = GetLastError();
    // CloseHandle stands first so that it runs even after a failed write; the unshared handle
    // would block the delete or move below.
    written = CloseHandle(file) && written;
    if (!written)
    {
        DeleteFileW(temporary.c_str());
        return Fail("write", temporary, error, why);
    }
    DWORD move = MOVEFILE_WRITE_THROUGH | ((flags & WRITE_REPLACE_EXISTING) ? MOVEFILE_REPLACE_EXISTING : 0);
    // A target that another writer is replacing at this moment, or a reader holds open
    // without sharing its deletion, refuses for that moment: try again briefly.
    for (int attempt = 0;; ++attempt)
    {
        if (MoveFileExW(temporary.c_str(), target.c_str(), move))
            return TRUE;
        error = GetLastError();
        // Other errors do not pass by waiting, so they end the loop at once.
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == kMoveAttempts)
            break;
        Sleep(kMoveRetryMs);
    }
    DeleteFileW(temporary.c_str());
    if (error == ERROR_FILE_EXISTS)
        error = ERROR_ALREADY_EXISTS; // one code for a name that is taken, as on every platform
    return Fail("put in place", target, error, why);
}

std::string SystemErrorText(DWORD error)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address in text, hence the cast;
    // LocalFree releases it once copied.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : Utf8FromWide(message.c_str());
}
