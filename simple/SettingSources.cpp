/*
 * Looks a setting up in the environment first and then in the user's registry key, and writes to
 * the registry only. The two readers fall through on different terms: text needs a variable that
 * is not empty, a number needs one that parses. Both can end in the same registry string read, so
 * a number stored as text obeys the digits-only rule of the environment. Nothing is cached here.
 */
#include "simple/SettingSources.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Simple
{

const WCHAR kSettingsKey[] = TEXT("Software\\Quillmere\\Votescape");

namespace
{

std::string FromEnvironment(const char* variable)
{
    const char* text = variable ? std::getenv(variable) : nullptr;
    return text ? std::string(text) : std::string();
}

std::string FromRegistry(LPCWSTR value)
{
    // Without a buffer the first call only reports the size in bytes, or fails when there is no
    // such string value.
    DWORD bytes = 0;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
    // The value may grow between the two reads (someone editing it): ask again a few times.
    for (int attempt = 0; status == ERROR_SUCCESS && attempt < 3; ++attempt)
    {
        // One element beyond the reported size, zero-filled, so the text is terminated in any
        // case.
        std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1, 0);
        DWORD size = DWORD(text.size() * sizeof(WCHAR));
        status = RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, value, RRF_RT_REG_SZ, nullptr, text.data(), &size);
        if (status == ERROR_SUCCESS)
            return Utf8FromWide(text.data());
        if (status == ERROR_MORE_DATA)
        {
            // The failed read left the size now needed in size; resetting status keeps the loop
            // going.
            bytes = size;
            status = ERROR_SUCCESS;
        }
    }
    return std::string();
}

bool ParseNumber(const std::string& text, DWORD& number)
{
    // strtoull alone would skip leading blanks and take a sign, turning "-1" into a huge number.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed > 0xFFFFFFFFull)
        return false;
    number = DWORD(parsed);
    return true;
}

} // namespace

std::string ReadTextSetting(const char* variable, LPCWSTR value)
{
    std::string text = FromEnvironment(variable);
    return text.empty() ? FromRegistry(value) : text;
}

bool ReadNumberSetting(const char* variable, LPCWSTR value, DWORD& number)
{
    if (ParseNumber(FromEnvironment(variable), number))
        return true;
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, value, RRF_RT_REG_DWORD, nullptr, &stored, &size) ==
        ERROR_SUCCESS)
    {
        number = stored;
        return true;
    }
    // Reached when the value is absent or not a REG_DWORD. On failure number keeps what the caller
    // put in it.
    return ParseNumber(FromRegistry(value), number);
}

LSTATUS WriteTextSetting(LPCWSTR value, const std::string& utf8)
{
    std::basic_string<WCHAR> text = WideFromUtf8(utf8.c_str());
    return RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, value, REG_SZ, text.c_str(),
                           DWORD((text.size() + 1) * sizeof(WCHAR))); // with its terminator
}

LSTATUS WriteNumberSetting(LPCWSTR value, DWORD number)
{
    return RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, value, REG_DWORD, &number, sizeof(number));
}

} // namespace Simple
