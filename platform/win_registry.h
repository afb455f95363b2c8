// The registry, where Windows keeps a user's settings. This platform keeps them in the
// environment and on the command line instead: it has no registry, every key reads as
// absent, as a key that was never written does on Windows, and none can be written, as for a
// user whom a policy forbids it.
#pragma once

#include "platform/win_types.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef LONG LSTATUS;

#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)

#define REG_SZ 1u
#define REG_DWORD 4u
#define RRF_RT_REG_SZ 0x00000002u
#define RRF_RT_REG_DWORD 0x00000010u

#define ERROR_MORE_DATA 234L

// Reads the value named value of the key subKey under key, restricted to the types flags
// allow. Here always ERROR_FILE_NOT_FOUND (no such key), with nothing written to type, data
// or dataSize. Any thread.
LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD type, LPVOID data,
                     LPDWORD dataSize);

// Stores the value named value (of the type, dataSize bytes at data) in the key subKey under
// key, making the key when it is not there. Here always ERROR_ACCESS_DENIED. Any thread.
LSTATUS RegSetKeyValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD type, LPCVOID data, DWORD dataSize);
