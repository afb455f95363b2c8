// Where a setting's value comes from: the environment, which wins, then the user's settings
// where Windows keeps them, the values of HKEY_CURRENT_USER\Software\Quillmere\Votescape
// (on Linux that key is never there: the environment and the command line carry the
// settings). Read afresh on every call; Settings keeps what it read. The configuration dialog
// stores what the user chose there. Any thread.
#pragma once

#include "platform/win32.h"

#include <string>

namespace Simple
{

// The key under HKEY_CURRENT_USER that holds the saver's settings.
extern const WCHAR kSettingsKey[];

// The variable's value when it is set and not empty; else the registry value, a string
// (REG_SZ, or REG_EXPAND_SZ expanded), as UTF-8, when it is there; else an empty string.
std::string ReadTextSetting(const char* variable, LPCWSTR value);

// A whole number from 0 to 4294967295: the variable's value when it is one; else the registry
// value, a REG_DWORD or a string holding such a number. False when neither gives one.
bool ReadNumberSetting(const char* variable, LPCWSTR value, DWORD& number);

// Stores the value in the settings key, made when it is not there: text (UTF-8) as REG_SZ, a
// number as REG_DWORD. ERROR_SUCCESS, or the system's error code (on Linux always
// ERROR_ACCESS_DENIED: the settings are not kept here).
LSTATUS WriteTextSetting(LPCWSTR value, const std::string& utf8);
LSTATUS WriteNumberSetting(LPCWSTR value, DWORD number);

} // namespace Simple
