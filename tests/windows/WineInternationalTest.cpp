// Names outside the system code page (Wine's is 1252, as a Western Windows'): a user's
// profile and the saver's folder named in letters that code page lacks.
#include "WineHarness.h"

#include "tests/support/LogFile.h"
#include "tests/support/Process.h"

#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace support
{
namespace
{

const char kShellFolders[] = "'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders'";

// The user's Roaming folder moved to another one for as long as it lives, as a user whose
// profile has that name has it.
class RoamingFolder
{
public:
    explicit RoamingFolder(const std::string& windowsPath) : m_profile(OnDriveC(windowsPath.substr(0, windowsPath.find("\\AppData"))))
    {
        std::filesystem::create_directories(OnDriveC(windowsPath));
        RunInWine(std::string("reg add ") + kShellFolders + " /v AppData /t REG_EXPAND_SZ /d " + Quote(windowsPath) +
                  " /f");
    }
    ~RoamingFolder()
    {
        RunInWine(std::string("reg add ") + kShellFolders +
                  " /v AppData /t REG_EXPAND_SZ /d '%USERPROFILE%\\AppData\\Roaming' /f");
        std::error_code ignored;
        std::filesystem::remove_all(m_profile, ignored); // the other tests look for the one user's
    }

private:
    std::string m_profile;
};

// A user named Łukasz (code page 1252 has no Ł: the lossy form is "Lukasz"), the saver under
// a Cyrillic folder in Program Files, and under a Chinese one: the map is drawn, the log is
// beside the seeded files, and the engine files name the real folders in UTF-8.
TEST_F(WineSaver, AnyUserNameAndAnyFolderDrawTheMap)
{
    const std::string buildFolder = "Z:" + support::ReplaceAll(WindowsFolder(), "/", "\\");
    const struct
    {
        const char* name;
        std::string roaming; // the user's Roaming folder (Windows path), empty: the prefix's
        std::string saver;   // the saver's folder (Windows path), empty: the build's
    } cases[] = {
        {"user Łukasz", "C:\\users\\Łukasz\\AppData\\Roaming", ""},
        {"Cyrillic folder", "", "C:\\Program Files\\Карта выборов"},
        {"Chinese folder", "", "C:\\Program Files\\选举地图"},
    };
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool mousemove 512 384 2>&1");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RoamingFolder> roaming;
        if (!c.roaming.empty())
            roaming = std::make_unique<RoamingFolder>(c.roaming);
        std::unique_ptr<CSaverCopy> copy;
        if (!c.saver.empty())
            copy = std::make_unique<CSaverCopy>(c.saver);
        const std::string roamingUnix = c.roaming.empty() ? RootRoaming() : OnDriveC(c.roaming);
        const std::string appData = roamingUnix + "/Quillmere/Votescape";
        const std::string saverFolder = c.saver.empty() ? buildFolder : c.saver;
        ForgetApplicationData(roamingUnix);

        std::string scr = c.saver.empty() ? Scr() : c.saver + "\\votescape.scr";
        support::CChildProcess saver({kWine, scr, "/s"}, EnvironmentWith({}));
        ASSERT_TRUE(support::WaitForLogLine(appData + "/Votescape.log", "OnMessage : STATES_COMPLETE", 180s))
            << appData << "\n" << support::ReadFile(appData + "/Votescape.log") << saver.Stderr();
        ExpectStartedAndLoaded(support::LogLines(appData + "/Votescape.log"));
        for (const char* file : {"plugins.cfg", "ogre.cfg", "resources.cfg", "Votescape.xml", "VotescapePoint.xml"})
            EXPECT_TRUE(std::filesystem::exists(appData + "/" + file)) << file;
        std::string plugins = support::ReadFile(appData + "/plugins.cfg");
        size_t folder = plugins.find("PluginFolder=" + saverFolder);
        ASSERT_NE(folder, std::string::npos) << plugins;
        EXPECT_NE(std::string("\r\n").find(plugins[folder + 13 + saverFolder.size()]), std::string::npos) << plugins;
        EXPECT_NE(support::ReadFile(appData + "/resources.cfg").find("FileSystem=" + saverFolder + "\\media/overlays"),
                  std::string::npos)
            << support::ReadFile(appData + "/resources.cfg");
        EXPECT_FALSE(std::filesystem::exists(DriveC() + "/users/Lukasz")) << "a look-alike folder";

        ASSERT_TRUE(support::WaitUntilDrawn(appData + "/Votescape.log", 60s)) << support::ReadFile(appData + "/Votescape.log");
        std::string shot = ShotWhenColoured("wine-international-" + std::to_string(&c - cases), 2000, -1, 30s);
        EXPECT_GT(CountColours(shot).red, 2000) << shot;
        support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
        EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
    }
}

} // namespace
} // namespace support
