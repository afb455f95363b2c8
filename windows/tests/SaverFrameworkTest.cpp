// The Windows side of the saver: its command line, and the first-run seeding of the
// application-data folder from the media beside the .scr.
#include "platform/screensaver/windows/command_line.h"
#include "platform/screensaver/windows/seeding.h"
#include "platform/win32.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using windows_saver::ParseSaverCommandLine;
using windows_saver::SaverMode;

HWND Window(ULONG_PTR value)
{
    return reinterpret_cast<HWND>(value);
}

// Each row is one command line without the program name, next to the mode and window it must give.
// The handle may follow a colon or be an argument of its own: "/c:132456" and "/C" with "77" both
// parse as Configure with that number as the window.
TEST(SaverCommandLine, TheSwitchesSettingsProgramsPass)
{
    struct Case
    {
        std::vector<std::wstring> arguments;
        SaverMode mode;
        // Stays null wherever no handle is expected; for "/a" the mode is Password and its "5" is
        // not reported as a window.
        HWND window;
    } cases[] = {
        {{}, SaverMode::Configure, nullptr}, // double-click on the .scr: the settings
        {{L"/s"}, SaverMode::FullScreen, nullptr},
        {{L"/S"}, SaverMode::FullScreen, nullptr},
        {{L"-s"}, SaverMode::FullScreen, nullptr},
        {{L"/c"}, SaverMode::Configure, nullptr},
        {{L"/c:132456"}, SaverMode::Configure, Window(132456)},
        {{L"/C", L"77"}, SaverMode::Configure, Window(77)},
        {{L"/p", L"4242"}, SaverMode::Preview, Window(4242)},
        {{L"/p:4242"}, SaverMode::Preview, Window(4242)},
        {{L"/p"}, SaverMode::Invalid, nullptr},        // a preview needs its window
        {{L"/p", L"12ab"}, SaverMode::Invalid, nullptr}, // decimal only
        {{L"/a", L"5"}, SaverMode::Password, nullptr},
        {{L"/x"}, SaverMode::Invalid, nullptr},
        {{L"s"}, SaverMode::Invalid, nullptr},
        {{L"/save"}, SaverMode::Invalid, nullptr},
    };
    for (const Case& c : cases)
    {
        // The arguments joined into one string, so that a failing row can be told from the others
        // in the loop.
        std::wstring shown;
        for (const std::wstring& a : c.arguments)
            shown += a + L" ";
        windows_saver::SaverCommandLine line = ParseSaverCommandLine(c.arguments);
        // The modes are compared as int so that a failure prints numbers. Copying the wide text
        // character by character works because the table is ASCII.
        EXPECT_EQ(int(line.mode), int(c.mode)) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(line.window, c.window) << std::string(shown.begin(), shown.end());
    }
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end()); // the tests use ASCII paths
}

class Seeding : public ::testing::Test
{
protected:
    // Builds the media tree with all five defaults but leaves the data folder unmade, so a test
    // starts as a first run unless it creates that folder itself.
    void SetUp() override
    {
        // A fatal failure here skips the test body. With an empty root the paths below would begin
        // at "\media" on the current drive.
        ASSERT_FALSE(root.Path().empty());
        // CreateDirectoryA makes one level only, so the parent has to come before its subfolders.
        CreateDirectoryA(media.c_str(), nullptr);
        CreateDirectoryA((media + "\\config").c_str(), nullptr);
        CreateDirectoryA((media + "\\data").c_str(), nullptr);
        support::WriteFile(media + "\\config\\plugins.cfg", "PluginFolder=@PLUGIN_DIR@\nPlugin=RenderSystem_GL\n");
        support::WriteFile(media + "\\config\\ogre.cfg", "Render System=OpenGL Rendering Subsystem\n");
        support::WriteFile(media + "\\config\\resources.cfg", "[General]\nFileSystem=@MEDIA_DIR@/overlays\n");
        support::WriteFile(media + "\\data\\Votescape.xml", "<Votescape/>");
        support::WriteFile(media + "\\data\\VotescapePoint.xml", "<VotescapePoints/>");
    }

    // The result is the number of files written: 5 on a fresh folder, 0 when there is nothing to
    // do.
    int Seed()
    {
        return windows_saver::SeedApplicationData(Wide(media), Wide("C:\\Saver"), Wide(data));
    }

    // Must stay declared ahead of media and data, whose initialisers call root.Path(); members are
    // initialised in declaration order.
    support::CTempFolder root{"seeding"};
    std::string media = root.Path() + "\\media";
    std::string data = root.Path() + "\\AppData\\Quillmere\\Votescape";
};

TEST_F(Seeding, MakesTheFolderAndFillsTheTemplates)
{
    // Three files from config and two from data. The parents of the data folder do not exist yet
    // either, so seeding has to make the whole chain.
    EXPECT_EQ(Seed(), 5);
    EXPECT_EQ(support::ReadFile(data + "\\plugins.cfg"), "PluginFolder=C:\\Saver\nPlugin=RenderSystem_GL\n");
    // Only the placeholder is replaced: the forward slash of the template stays after the
    // backslashes of the media path.
    EXPECT_EQ(support::ReadFile(data + "\\resources.cfg"), "[General]\nFileSystem=" + media + "/overlays\n");
    EXPECT_EQ(support::ReadFile(data + "\\ogre.cfg"), "Render System=OpenGL Rendering Subsystem\n");
    EXPECT_EQ(support::ReadFile(data + "\\Votescape.xml"), "<Votescape/>");
    EXPECT_EQ(support::ReadFile(data + "\\VotescapePoint.xml"), "<VotescapePoints/>");
}

TEST_F(Seeding, NeverOverwritesAndGoesOnWithoutAMissingDefault)
{
    CreateDirectoryA((root.Path() + "\\AppData").c_str(), nullptr);
    CreateDirectoryA((root.Path() + "\\AppData\\Quillmere").c_str(), nullptr);
    CreateDirectoryA(data.c_str(), nullptr);
    support::WriteFile(data + "\\ogre.cfg", "mine");
    DeleteFileA((media + "\\data\\Votescape.xml").c_str());

    // Five defaults, less ogre.cfg, which is already there, and Votescape.xml, whose source was
    // deleted: 3 files.
    EXPECT_EQ(Seed(), 3);
    EXPECT_EQ(support::ReadFile(data + "\\ogre.cfg"), "mine");
    EXPECT_EQ(GetFileAttributesA((data + "\\Votescape.xml").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Seed(), 0); // a second run finds everything it can make
}

TEST_F(Seeding, RenewsOnlyItsOwnEngineFilesForAFolderThatIsGone)
{
    // The first run was from another folder: its media and plug-in folders.
    std::string before = root.Path() + "\\Downloads";
    CreateDirectoryA(before.c_str(), nullptr);
    // Media is the same as in Seed(), only the plug-in folder differs, so plugins.cfg is the one
    // file that names the folder removed later.
    EXPECT_EQ(windows_saver::SeedApplicationData(Wide(media), Wide(before), Wide(data)), 5);
    std::string stillThere = support::ReadFile(data + "\\plugins.cfg");
    EXPECT_EQ(Seed(), 0) << "the folders it names are there: left alone";
    EXPECT_EQ(support::ReadFile(data + "\\plugins.cfg"), stillThere);

    // The folder was moved away: the file seeding wrote for it is written again, one the
    // user changed is kept even though it names the folder too.
    RemoveDirectoryA(before.c_str());
    support::WriteFile(data + "\\ogre.cfg", "Render System=OpenGL Rendering Subsystem\nPluginFolder=" + before + "\n");
    // The 1 is plugins.cfg alone; ogre.cfg no longer matches what seeding wrote, so it does not
    // count.
    EXPECT_EQ(Seed(), 1);
    EXPECT_EQ(support::ReadFile(data + "\\plugins.cfg"), "PluginFolder=C:\\Saver\nPlugin=RenderSystem_GL\n");
    EXPECT_EQ(support::ReadFile(data + "\\ogre.cfg"),
              "Render System=OpenGL Rendering Subsystem\nPluginFolder=" + before + "\n");
}

} // namespace
