// Names outside the system code page (Wine's is 1252, as a Western Windows'): the saver's
// narrow strings carry UTF-8, its own file calls take the wide form, and the engine, which
// opens files through the narrow calls, gets a form it can open.
#include "platform/screensaver/seeding.h"
#include "platform/win32.h"
#include "simple/Files.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Folders a user may have: a name with a letter code page 1252 lacks (it turns Ł into L),
// Cyrillic, Chinese, and one that 1252 spells.
const wchar_t* const kNames[] = {L"\u0141ukasz", L"\u041a\u0430\u0440\u0442\u0430 \u0432\u044b\u0431\u043e\u0440\u043e\u0432",
                                 L"\u6295\u7968\u5730\u56fe", L"Cr\u00e8me"};

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string Utf8(const std::wstring& wide)
{
    return Utf8FromWide(wide.c_str());
}

std::string ReadNarrow(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[256];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

class InternationalPaths : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(root.Path().empty()); }
    support::CTempFolder root{"international"};
};

TEST_F(InternationalPaths, TheEngineOpensFilesAndMakesNewOnesInEveryFolder)
{
    for (const wchar_t* name : kNames)
    {
        std::wstring folder = Wide(root.Path()) + L"\\" + name;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << Utf8(name);
        std::string file = Utf8(folder + L"\\plugins.cfg");

        // Written and read back through the UTF-8 path, as the system's own code does.
        std::FILE* written = Simple::OpenFile(file.c_str(), "wb");
        ASSERT_NE(written, nullptr) << file;
        std::fputs("Plugin=RenderSystem_GL\n", written);
        std::fclose(written);
        EXPECT_NE(GetFileAttributesW((folder + L"\\plugins.cfg").c_str()), INVALID_FILE_ATTRIBUTES) << file;

        // The engine's narrow fopen finds the same file, and makes a new one (its log) in the
        // real folder, not in a look-alike.
        std::string forEngine = EngineFilePath(file.c_str());
        EXPECT_EQ(ReadNarrow(forEngine), "Plugin=RenderSystem_GL\n") << file << " as " << forEngine;
        std::string log = EngineFilePath(Utf8(folder + L"\\Votescape.log").c_str());
        std::FILE* made = std::fopen(log.c_str(), "w");
        ASSERT_NE(made, nullptr) << log;
        std::fclose(made);
        EXPECT_NE(GetFileAttributesW((folder + L"\\Votescape.log").c_str()), INVALID_FILE_ATTRIBUTES) << log;
    }
}

TEST_F(InternationalPaths, AsciiPathsAndPathsTheCodePageSpellsStayAsTheyAre)
{
    EXPECT_EQ(EngineFilePath("C:\\Saver\\plugins.cfg"), "C:\\Saver\\plugins.cfg");
    EXPECT_EQ(EngineFilePath(""), "");
    EXPECT_EQ(EngineFilePath(nullptr), "");
    // Nothing there to take a short name from, and no spelling: the path as it stands, so
    // that the engine's complaint names the real folder.
    std::string missing = Utf8(L"Q:\\\u041a\u0430\u0440\u0442\u0430\\plugins.cfg");
    EXPECT_EQ(EngineFilePath(missing.c_str()), missing);
}

TEST_F(InternationalPaths, SeedingNamesTheRealFoldersAndKnowsThemAgain)
{
    std::wstring saver = Wide(root.Path()) + L"\\" + kNames[1];
    std::wstring media = saver + L"\\media";
    std::wstring data = Wide(root.Path()) + L"\\" + kNames[0] + L"\\Quillmere\\Votescape";
    for (const std::wstring& folder : {saver, media, media + L"\\config", media + L"\\data"})
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    support::WriteFile(EngineFilePath(Utf8(media + L"\\config\\plugins.cfg").c_str()),
                       "PluginFolder=@PLUGIN_DIR@\nPlugin=RenderSystem_GL\n");
    support::WriteFile(EngineFilePath(Utf8(media + L"\\config\\resources.cfg").c_str()),
                       "[General]\nFileSystem=@MEDIA_DIR@/overlays\n");
    // The other defaults too, so that neither run has anything to say about missing ones.
    support::WriteFile(EngineFilePath(Utf8(media + L"\\config\\ogre.cfg").c_str()),
                       "Render System=OpenGL Rendering Subsystem\n");
    for (const wchar_t* document : {L"\\data\\Votescape.xml", L"\\data\\VotescapePoint.xml"})
        support::WriteFile(EngineFilePath(Utf8(media + document).c_str()), "<Votescape/>\n");

    const platform::SeedingFolders folders{Utf8(media), Utf8(data), Utf8(saver)};
    const std::vector<platform::SeedingFile> files = {
        {"config/plugins.cfg", "plugins.cfg", true},     {"config/ogre.cfg", "ogre.cfg", true},
        {"config/resources.cfg", "resources.cfg", true}, {"data/Votescape.xml", "Votescape.xml", false},
        {"data/VotescapePoint.xml", "VotescapePoint.xml", false},
    };
    platform::SeedingReport first = platform::SeedApplicationData(platform::PlatformSeedingFiles(), folders, files);
    EXPECT_EQ(first.written, 5);
    EXPECT_TRUE(first.notes.empty()) << first.notes.front().text;
    std::string plugins = ReadNarrow(EngineFilePath(Utf8(data + L"\\plugins.cfg").c_str()));
    EXPECT_EQ(plugins, "PluginFolder=" + Utf8(saver) + "\nPlugin=RenderSystem_GL\n");
    std::string resources = ReadNarrow(EngineFilePath(Utf8(data + L"\\resources.cfg").c_str()));
    EXPECT_EQ(resources, "[General]\nFileSystem=" + Utf8(media) + "/overlays\n");
    // The folders it names are there: a second run leaves the files alone.
    platform::SeedingReport again = platform::SeedApplicationData(platform::PlatformSeedingFiles(), folders, files);
    EXPECT_EQ(again.written, 0);
    EXPECT_TRUE(again.notes.empty()) << again.notes.front().text;
}

} // namespace
