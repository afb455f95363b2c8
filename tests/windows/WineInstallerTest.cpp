// The installer of scripts/windows.sh (Votescape-<version>-setup.exe) under Wine, silently, as
// an administrator's script or a user's double-click without questions would run it: what it
// puts where, the screen saver it chooses, the saver drawing the map from the installed
// folder, and an uninstall that leaves nothing of ours but the user's data (unless asked), with
// the previous screen saver given back.
#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/Wait.h"
#include "tests/windows/WineHarness.h"
#include "tests/windows/WineRegistry.h"
#include "votescape/version.h"

#include <filesystem>
#include <map>

using namespace std::chrono_literals;

namespace support
{
namespace
{

const char kUninstallKey[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Votescape";
const char kSettingsKey[] = "HKCU\\Software\\Quillmere\\Votescape";
const char kDesktopKey[] = "HKCU\\Control Panel\\Desktop";
const char kPreviousSaver[] = "C:\\windows\\system32\\previous.scr";

std::string SetupProgram()
{
    return VOTESCAPE_WINDOWS_BUILD "/Votescape-" VOTESCAPE_VERSION "-setup.exe";
}

// The user's folders of the prefix's own user.
std::string Profile()
{
    return std::filesystem::path(RootRoaming()).parent_path().parent_path().string();
}
std::string InstalledFolder()
{
    return Profile() + "/AppData/Local/Programs/Votescape";
}
std::string Shortcut()
{
    return RootRoaming() + "/Microsoft/Windows/Start Menu/Programs/Votescape settings.lnk";
}

// The Unix path of a Windows path, as Wine maps it (short names included).
std::string UnixPath(const std::string& windowsPath)
{
    std::string path = RunAndCapture(g_world->Shell() + kWine + " winepath -u " + Quote(windowsPath) + " 2>/dev/null");
    return ReplaceAll(ReplaceAll(path, "\r", ""), "\n", "");
}

// Runs a program of the prefix and waits for it.
std::string RunWindowsProgram(const std::string& program, const std::string& arguments)
{
    return RunAndCapture(g_world->Shell() + kWine + " " + Quote(program) + " " + arguments + " 2>&1; echo \"exit $?\"");
}

// The uninstaller copies itself away and returns at once; the copy does the work.
bool WaitUntilGone(const std::string& path, std::chrono::seconds limit)
{
    return WaitUntil([&] { return !std::filesystem::exists(path); }, limit, 200ms);
}

class WineInstaller : public WineSaver
{
protected:
    void SetUp() override
    {
        WineSaver::SetUp();
        ASSERT_TRUE(std::filesystem::exists(SetupProgram())) << "run scripts/windows.sh first";
        RunInWine(std::string("reg add ") + Quote(kDesktopKey) + " /v SCRNSAVE.EXE /d " + Quote(kPreviousSaver) + " /f");
        RunInWine(std::string("reg delete ") + Quote(kSettingsKey) + " /f"); // what other tests stored
    }

    void Install()
    {
        std::string output = RunWindowsProgram(SetupProgram(), "/S");
        ASSERT_NE(output.find("exit 0"), std::string::npos) << output;
        ASSERT_TRUE(std::filesystem::exists(InstalledFolder() + "/votescape.scr")) << output;
    }
};

TEST_F(WineInstaller, InstallsSilentlyRunsFromItsFolderAndUninstallsCleanly)
{
    bool programsExisted = std::filesystem::exists(Profile() + "/AppData/Local/Programs");
    Install();
    if (HasFatalFailure())
        return;

    // Every file of the folder, as built; the uninstaller beside them.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(WindowsFolder()))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::string relative = std::filesystem::relative(entry.path(), WindowsFolder()).string();
        std::string installed = InstalledFolder() + "/" + relative;
        if (std::filesystem::exists(installed))
        {
            EXPECT_EQ(std::filesystem::file_size(installed), entry.file_size()) << relative;
        }
        else
        {
            ADD_FAILURE() << "not installed: " << relative;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(InstalledFolder() + "/uninstall.exe"));
    EXPECT_TRUE(std::filesystem::exists(Shortcut())) << "no Start-menu entry";
    std::printf("installed %d files in %s, with uninstall.exe and the Start-menu entry %s\n", files,
                InstalledFolder().c_str(), Shortcut().c_str());

    // Apps & features: the entry and its uninstaller.
    std::map<std::string, std::string> entry = RegistryValues(kUninstallKey);
    for (const auto& [name, value] : entry)
        std::printf("%s\\%s = %s\n", kUninstallKey, name.c_str(), value.c_str());
    EXPECT_EQ(entry["DisplayName"], "Votescape");
    EXPECT_EQ(entry["DisplayVersion"], VOTESCAPE_VERSION);
    EXPECT_EQ(entry["Publisher"], "Quillmere");
    EXPECT_NE(entry["UninstallString"].find("\\Programs\\Votescape\\uninstall.exe\""), std::string::npos)
        << entry["UninstallString"];
    EXPECT_NE(entry["QuietUninstallString"].find("uninstall.exe\" /S"), std::string::npos);
    EXPECT_EQ(entry["PreviousSaver"], kPreviousSaver);

    // Votescape is the screen saver now: the value names the installed file.
    std::string saver = RegistryValues(kDesktopKey)["SCRNSAVE.EXE"];
    std::printf("SCRNSAVE.EXE = %s\n", saver.c_str());
    EXPECT_EQ(std::filesystem::weakly_canonical(UnixPath(saver)),
              std::filesystem::weakly_canonical(InstalledFolder() + "/votescape.scr"))
        << saver;

    // Run as Windows runs the chosen saver: that path with /s. It seeds its data and draws.
    ForgetApplicationData(RootRoaming());
    const std::string appData = RootRoaming() + "/Quillmere/Votescape";
    {
        CChildProcess running({kWine, saver, "/s"}, EnvironmentWith({{"VOTESCAPE_DATA_SERVER", ""}}));
        ASSERT_TRUE(WaitForLogLine(appData + "/Votescape.log", "OnMessage : STATES_COMPLETE", 180s))
            << ReadFile(appData + "/Votescape.log") << running.Stderr();
        ExpectStartedAndLoaded(LogLines(appData + "/Votescape.log"));
        EXPECT_NE(ReadFile(appData + "/plugins.cfg").find("\\Programs\\"), std::string::npos)
            << "the engine files name another folder";
        ASSERT_TRUE(WaitUntilDrawn(appData + "/Votescape.log", 60s)) << ReadFile(appData + "/Votescape.log");
        std::string shot = ShotWhenColoured("wine-installed", 2000, 0, 30s);
        EXPECT_GT(CountColours(shot).red, 2000) << shot;
        RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
        EXPECT_EQ(running.Wait(20s), 0) << running.Stderr();
    }

    // A setting the user made, to see it kept.
    RunInWine(std::string("reg add ") + Quote(kSettingsKey) + " /v RefreshMinutes /t REG_DWORD /d 5 /f");
    std::string output = RunWindowsProgram(InstalledFolder() + "/uninstall.exe", "/S");
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
    ASSERT_TRUE(WaitUntilGone(InstalledFolder(), 120s)) << "left behind in " << InstalledFolder();
    EXPECT_EQ(std::filesystem::exists(Profile() + "/AppData/Local/Programs"), programsExisted);
    EXPECT_FALSE(std::filesystem::exists(Shortcut()));
    EXPECT_FALSE(RegistryKeyExists(kUninstallKey));
    EXPECT_EQ(RegistryValues(kDesktopKey)["SCRNSAVE.EXE"], kPreviousSaver) << "the previous saver is not back";
    // The user's data and settings stay.
    EXPECT_TRUE(std::filesystem::exists(appData + "/Votescape.xml"));
    EXPECT_EQ(RegistryValues(kSettingsKey)["RefreshMinutes"], "0x5");
}

TEST_F(WineInstaller, UninstallRemovesTheUserDataWhenAsked)
{
    Install();
    if (HasFatalFailure())
        return;
    const std::string appData = RootRoaming() + "/Quillmere/Votescape";
    std::filesystem::create_directories(appData);
    WriteFile(appData + "/Votescape.log", "a log of an earlier run\n");
    RunInWine(std::string("reg add ") + Quote(kSettingsKey) + " /v DataServer /d polls.example.org /f");

    std::string output = RunWindowsProgram(InstalledFolder() + "/uninstall.exe", "/S /RemoveUserData");
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
    ASSERT_TRUE(WaitUntilGone(InstalledFolder(), 120s));
    EXPECT_TRUE(WaitUntilGone(appData, 30s)) << "the user's data was kept";
    EXPECT_FALSE(std::filesystem::exists(RootRoaming() + "/Quillmere"));
    EXPECT_FALSE(RegistryKeyExists(kSettingsKey));
    EXPECT_FALSE(RegistryKeyExists("HKCU\\Software\\Quillmere"));
    EXPECT_EQ(RegistryValues(kDesktopKey)["SCRNSAVE.EXE"], kPreviousSaver);
}

} // namespace
} // namespace support
