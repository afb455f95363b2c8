// RegGetValueW with no registry behind it: every key is absent.
#include "platform/win_registry.h"

LSTATUS RegGetValueW(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, LPVOID, LPDWORD)
{
    return ERROR_FILE_NOT_FOUND;
}
