// Kernel services: tick count, threads, synchronisation, interlocked counters, last error,
// files and folders, and UTF-16 conversion. Each function behaves as its Windows namesake
// does for the calls the system makes; where a stand-in covers only part of its namesake,
// the comment says so.
#pragma once

#include "platform/win_types.h"

#include <cstdio>

// --- Time ---------------------------------------------------------------------------------

// Milliseconds since an arbitrary start, from CLOCK_MONOTONIC, truncated to 32 bits (it wraps
// after about 49.7 days), or from the tick source a test installed (test_hooks.h). Any thread.
DWORD GetTickCount();

// Sleeps the calling thread (0 only yields; INFINITE never returns). Real time, not the
// tick source of the tests. Any thread.
void Sleep(DWORD milliseconds);

// --- Threads ------------------------------------------------------------------------------

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Identifier of the calling thread: a small non-zero number, unique while the process runs.
// Any thread.
DWORD GetCurrentThreadId();

// Identifier of the calling process (its process id). Any thread.
DWORD GetCurrentProcessId();

// Starts a thread running start(parameter). Security attributes are ignored; flags other than
// 0 (run at once) are not supported (ERROR_INVALID_PARAMETER). Returns a handle that
// CloseHandle releases and that WaitForSingleObject can wait on; closing it does not stop or
// wait for the thread. Returns null and sets the last error when the thread cannot be
// started. Any thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);

// Closes a thread or event handle. Returns FALSE (last error ERROR_INVALID_HANDLE) for null
// or a handle that is already closed. Any thread.
BOOL CloseHandle(HANDLE handle);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Waits for a thread handle to end or an event handle to be signalled (an auto-reset event
// is reset by the wait that sees it). WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that
// is not open. Any thread.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Events: a subset of Windows event objects (unnamed only: a name fails with
// ERROR_INVALID_PARAMETER; security attributes are ignored). Any thread.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Critical sections: recursive mutexes, as on Windows. The owner thread may enter again and
// leaves as often as it entered. Initialize and Delete when no other thread uses it.
struct CRITICAL_SECTION
{
    void* impl;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Interlocked counters: sequentially consistent atomic increment and decrement, returning
// the new value. Any thread.
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);

// --- Errors -------------------------------------------------------------------------------

// The calling thread's last error code (thread-local). Any thread.
DWORD GetLastError();
void SetLastError(DWORD code);

// --- Files and folders --------------------------------------------------------------------

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// stat() of the UTF-8 form of the path. INVALID_FILE_ATTRIBUTES with the last error set
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED) when it fails. Any thread.
DWORD GetFileAttributesW(LPCWSTR path);

// mkdir() of the UTF-8 form of the path (mode 0777 less the umask). Fails with the last error
// ERROR_ALREADY_EXISTS when anything is there, ERROR_PATH_NOT_FOUND when the parent is missing,
// ERROR_ACCESS_DENIED when not allowed. Security attributes are ignored. Any thread.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);

// File handles: a subset of CreateFileW and LockFileEx, enough to hold a lock on a file for
// as long as a handle is open. The handle is closed with CloseHandle; nothing is read or
// written through it.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define OPEN_ALWAYS 4u
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001u
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002u

typedef struct _OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset; // where the locked range starts
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Opens the UTF-16 path (creating the file when missing: only OPEN_ALWAYS is supported) for
// the given access; share modes, security attributes, flags and template are accepted and
// not enforced. INVALID_HANDLE_VALUE with the last error as GetFileAttributesW sets it when it
// fails. Any thread.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creation, DWORD flags, HANDLE templateFile);

// Locks bytes of the file from the overlapped offset, for any process and any other handle
// (a lock of the open file, fcntl F_OFD_SETLK), until UnlockFileEx or the handle is closed;
// the range may lie beyond the end of the file. Only LOCKFILE_FAIL_IMMEDIATELY is supported:
// a range locked elsewhere fails with ERROR_LOCK_VIOLATION. An exclusive lock needs a handle
// opened with GENERIC_WRITE (a POSIX rule; Windows also takes GENERIC_READ). Any thread.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped);

// The C run-time's _wfopen: fopen of the file a UTF-16 path names ('\' read as a separator,
// as above). Any thread.
std::FILE* _wfopen(LPCWSTR path, LPCWSTR mode);

// --- Text ---------------------------------------------------------------------------------

#define CP_ACP 0
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008

// UTF-16 to the narrow code page, which is UTF-8 for every code page on this platform.
// Behaves as the namesake for the arguments the system passes: a length of -1 converts up to
// and including the terminator; an output size of 0 returns the bytes needed. Unpaired
// surrogates become U+FFFD. Flags, default character and used-default are not supported
// (pass 0 and nulls). Any thread.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR narrow,
                        int narrowSize, LPCSTR defaultChar, BOOL* usedDefaultChar);

// UTF-8 to UTF-16, the reverse of the above; with MB_ERR_INVALID_CHARS, ill-formed UTF-8
// fails (0, ERROR_NO_UNICODE_TRANSLATION) instead of becoming U+FFFD. Any thread.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR narrow, int narrowLength, LPWSTR wide,
                        int wideSize);
