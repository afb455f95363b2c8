// Where settings come from: the environment first, then the values Windows keeps in
// HKEY_CURRENT_USER\Software\Quillmere\Votescape. Built for Linux, where that key never
// exists, and for Windows (run under Wine), where the test writes values of its own there.
#include "simple/SettingSources.h"
#include "simple/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

const char kVariable[] = "VOTESCAPE_SETTINGS_TEST";
const WCHAR kUnwritten[] = TEXT("SettingsTestNeverWritten");

class SettingSources : public ::testing::Test
{
protected:
    void TearDown() override { unsetenv(kVariable); }
};

TEST_F(SettingSources, TheEnvironmentGivesTheSettingWhenSet)
{
    EXPECT_EQ(Simple::ReadTextSetting(kVariable, kUnwritten), "");
    setenv(kVariable, "127.0.0.1:8080", 1);
    EXPECT_EQ(Simple::ReadTextSetting(kVariable, kUnwritten), "127.0.0.1:8080");

    const struct
    {
        const char* text;
        bool isNumber;
        DWORD number;
    } cases[] = {
        {"40", true, 40},         {"0", true, 0},    {"4294967295", true, 4294967295u},
        {"4294967296", false, 0}, {"-1", false, 0},  {"4x", false, 0},
        {" 4", false, 0},         {"", false, 0},
    };
    for (const auto& c : cases)
    {
        setenv(kVariable, c.text, 1);
        DWORD number = 7;
        EXPECT_EQ(Simple::ReadNumberSetting(kVariable, kUnwritten, number), c.isNumber) << c.text;
        EXPECT_EQ(number, c.isNumber ? c.number : 7u) << c.text;
    }
}

// A value nobody wrote reads as absent, as on Windows: on Linux every value does.
TEST_F(SettingSources, AnUnwrittenValueIsAbsent)
{
    DWORD size = 4;
    DWORD data = 7;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, Simple::kSettingsKey, kUnwritten, RRF_RT_REG_DWORD, nullptr, &data,
                           &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(data, 7u);
    DWORD number = 7;
    EXPECT_FALSE(Simple::ReadNumberSetting(nullptr, kUnwritten, number));
    EXPECT_EQ(number, 7u);
}

TEST(RefreshSetting, MinutesAreKeptWithinTheirBounds)
{
    const std::pair<unsigned long long, unsigned> cases[] = {
        {0, 0}, {1, 1}, {10, 10}, {60, 60}, {61, 60}, {4294967295ull, 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Simple::BoundedRefreshMinutes(c.first), c.second) << c.first;
}

// Read once per process, the environment winning over the registry: the only test here that
// asks for it.
TEST(RefreshSetting, IsReadFromTheEnvironmentElseTheRegistry)
{
#if defined(_WIN32)
    DWORD minutes = 25;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Simple::kSettingsKey, L"RefreshMinutes", REG_DWORD, &minutes,
                              sizeof(minutes)),
              ERROR_SUCCESS);
    unsetenv("VOTESCAPE_REFRESH_MINUTES");
    unsetenv("VOTESCAPE_REFRESH_SECONDS");
    EXPECT_EQ(Simple::GetRefreshMinutes(), 25u);
    EXPECT_EQ(Simple::GetRefreshIntervalMs(), 25u * 60000u);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Simple::kSettingsKey, L"RefreshMinutes");
#else
    setenv("VOTESCAPE_REFRESH_MINUTES", "90", 1);
    setenv("VOTESCAPE_REFRESH_SECONDS", "3", 1);
    EXPECT_EQ(Simple::GetRefreshMinutes(), Simple::kLongestRefreshMinutes);
    EXPECT_EQ(Simple::GetRefreshIntervalMs(), 3000u); // the tests' short wait wins
    unsetenv("VOTESCAPE_REFRESH_MINUTES");
    unsetenv("VOTESCAPE_REFRESH_SECONDS");
#endif
}

#if !defined(_WIN32)
// The settings are not kept in a registry here: the dialog cannot store them.
TEST_F(SettingSources, NothingCanBeStored)
{
    EXPECT_EQ(Simple::WriteTextSetting(TEXT("SettingsTestText"), "polls.example.org"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Simple::WriteNumberSetting(TEXT("SettingsTestNumber"), 40), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Simple::ReadTextSetting(nullptr, TEXT("SettingsTestText")), "");
}
#endif

#if defined(_WIN32)
// Values of the settings key, written for one test and deleted after it.
class RegistrySettings : public SettingSources
{
protected:
    void TearDown() override
    {
        for (const WCHAR* name : {L"SettingsTestText", L"SettingsTestNumber"})
            RegDeleteKeyValueW(HKEY_CURRENT_USER, Simple::kSettingsKey, name);
        SettingSources::TearDown();
    }
    void WriteText(const WCHAR* name, const std::wstring& text)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Simple::kSettingsKey, name, REG_SZ, text.c_str(),
                                  DWORD((text.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
    }
    void WriteNumber(const WCHAR* name, DWORD number)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Simple::kSettingsKey, name, REG_DWORD, &number, sizeof(number)),
                  ERROR_SUCCESS);
    }
};

TEST_F(RegistrySettings, TextValuesAreReadAsUtf8AndTheEnvironmentWins)
{
    WriteText(L"SettingsTestText", L"127.0.0.1:8080");
    EXPECT_EQ(Simple::ReadTextSetting(kVariable, L"SettingsTestText"), "127.0.0.1:8080");
    // Characters beyond the code page, and a value longer than a path.
    WriteText(L"SettingsTestText", L"http://\x0432\x044b\x0431\x043e\x0440\x044b.example/" + std::wstring(600, L'x'));
    EXPECT_EQ(Simple::ReadTextSetting(kVariable, L"SettingsTestText"),
              "http://\xd0\xb2\xd1\x8b\xd0\xb1\xd0\xbe\xd1\x80\xd1\x8b.example/" + std::string(600, 'x'));
    setenv(kVariable, "polls.example", 1);
    EXPECT_EQ(Simple::ReadTextSetting(kVariable, L"SettingsTestText"), "polls.example");
}

TEST_F(RegistrySettings, NumbersAreReadAsDwordsOrTextAndTheEnvironmentWins)
{
    DWORD number = 0;
    WriteNumber(L"SettingsTestNumber", 40);
    ASSERT_TRUE(Simple::ReadNumberSetting(kVariable, L"SettingsTestNumber", number));
    EXPECT_EQ(number, 40u);
    setenv(kVariable, "25", 1);
    ASSERT_TRUE(Simple::ReadNumberSetting(kVariable, L"SettingsTestNumber", number));
    EXPECT_EQ(number, 25u);
    setenv(kVariable, "fast", 1); // not a number: the registry's value stands
    ASSERT_TRUE(Simple::ReadNumberSetting(kVariable, L"SettingsTestNumber", number));
    EXPECT_EQ(number, 40u);

    WriteText(L"SettingsTestNumber", L"100"); // as a .reg file written by hand may have it
    ASSERT_TRUE(Simple::ReadNumberSetting(nullptr, L"SettingsTestNumber", number));
    EXPECT_EQ(number, 100u);
    WriteText(L"SettingsTestNumber", L"often");
    EXPECT_FALSE(Simple::ReadNumberSetting(nullptr, L"SettingsTestNumber", number));
}

// What the configuration dialog stores reads back as it was given, text in any script.
TEST_F(RegistrySettings, StoredValuesReadBack)
{
    const std::string feed = "https://\xd0\xb2\xd1\x8b\xd0\xb1\xd0\xbe\xd1\x80\xd1\x8b.example/latest.xml";
    ASSERT_EQ(Simple::WriteTextSetting(L"SettingsTestText", feed), ERROR_SUCCESS);
    EXPECT_EQ(Simple::ReadTextSetting(nullptr, L"SettingsTestText"), feed);
    ASSERT_EQ(Simple::WriteTextSetting(L"SettingsTestText", ""), ERROR_SUCCESS);
    EXPECT_EQ(Simple::ReadTextSetting(nullptr, L"SettingsTestText"), "");
    DWORD number = 0;
    ASSERT_EQ(Simple::WriteNumberSetting(L"SettingsTestNumber", 33), ERROR_SUCCESS);
    ASSERT_TRUE(Simple::ReadNumberSetting(nullptr, L"SettingsTestNumber", number));
    EXPECT_EQ(number, 33u);
}
#endif

} // namespace
