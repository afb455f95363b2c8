// The registry functions with no registry behind them: every key is absent, and none can be
// written.
#include "platform/win_registry.h"

LSTATUS RegGetValueW(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, LPVOID, LPDWORD)
{
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegSetKeyValueW(HKEY, LPCWSTR, LPCWSTR, DWORD, LPCVOID, DWORD)
{
    return ERROR_ACCESS_DENIED;
}
