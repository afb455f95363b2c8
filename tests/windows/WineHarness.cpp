/*
 * Runs Windows programs under Wine on a private X display for the tests, by building command lines
 * for sh. One environment object makes the Wine prefix and keeps its server running; the helpers
 * reach it through g_world, so those that run Wine need its SetUp first. Its Environment() map is
 * the one source of the variables: Shell() turns it into assignments for sh, and EnvironmentWith()
 * extends it for child processes. A probe runs on its own thread and hands its output to the test
 * through a file, which WaitFor polls.
 */
#include "WineHarness.h"

#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/Screenshot.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Wait.h"

#include <cstdio>
#include <filesystem>

namespace support
{

// GoogleTest owns the object and deletes it, so nothing here may.
CWineWorld* g_world = static_cast<CWineWorld*>(::testing::AddGlobalTestEnvironment(new CWineWorld));

std::string WindowsFolder()
{
    return VOTESCAPE_WINDOWS_BUILD "/Votescape";
}

std::string Quote(const std::string& text)
{
    // Single quotes keep everything literal for sh except the quote itself, which is closed,
    // escaped and reopened: it's becomes 'it'\''s'.
    return "'" + ReplaceAll(text, "'", "'\\''") + "'";
}

void CWineWorld::SetUp()
{
    ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
    ASSERT_FALSE(prefix.Path().empty());
    server = RefusingPort(); // until a test starts its own
    // Taken after the port is set, because Shell() copies it into VOTESCAPE_DATA_SERVER.
    std::string env = Shell();
    // The registry reaches the disk when the wine server ends.
    RunAndCapture(env + kWine + " wineboot --init >/dev/null 2>&1; " + env + kWineServer + " -w");
    ready = std::filesystem::exists(prefix.Path() + "/system.reg");
    // With -p the server outlives its last client, so later commands need not start it again;
    // TearDown ends it.
    RunAndCapture(env + kWineServer + " -p >/dev/null 2>&1 &");
}

void CWineWorld::TearDown()
{
    RunAndCapture(Shell() + kWineServer + " -k >/dev/null 2>&1");
}

std::map<std::string, std::string> CWineWorld::Environment() const
{
    return {{"DISPLAY", display.Name()},
            {"WINEPREFIX", prefix.Path()},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml="},
            {"VOTESCAPE_NO_DIALOGS", "1"},
            {"VOTESCAPE_LOG_OVERLAY", "1"},
            {"VOTESCAPE_DATA_SERVER", "127.0.0.1:" + std::to_string(server)}};
}

std::string CWineWorld::Shell() const
{
    std::string line;
    // The trailing space lets callers append the command directly.
    for (const auto& [name, value] : Environment())
        line += name + "=" + Quote(value) + " ";
    return line;
}

std::string CWineWorld::AppData() const
{
    // With an error code, a users folder that does not exist yet gives an empty loop instead of an
    // exception.
    std::error_code ignored;
    for (const auto& user : std::filesystem::directory_iterator(prefix.Path() + "/drive_c/users", ignored))
    {
        std::string folder = user.path().string() + "/AppData/Roaming/Quillmere/Votescape";
        if (std::filesystem::exists(folder))
            return folder;
    }
    return std::string();
}

bool CWineWorld::WaitForAppData(std::chrono::seconds limit) const
{
    return WaitUntil([this] { return !AppData().empty(); }, limit, std::chrono::milliseconds(100));
}

std::string Shot(const std::string& name)
{
    std::string path = ScreenshotPath(name);
    EXPECT_TRUE(Screenshot(g_world->display.Name(), path)) << path;
    std::printf("screenshot: %s\n", path.c_str());
    return path;
}

std::string ShotWhenColoured(const std::string& name, long red, long blue, std::chrono::seconds limit)
{
    std::string shot;
    WaitUntil(
        [&] {
            // Each try overwrites the same picture. Both limits are exclusive: 2000 and 0 need at
            // least 2001 red and 1 blue. The path comes back even after a timeout, so callers
            // count again.
            shot = Shot(name);
            SColours colours = CountColours(shot);
            return colours.red > red && colours.blue > blue;
        },
        limit, std::chrono::milliseconds(500));
    return shot;
}

void ExpectStartedAndLoaded(const std::vector<std::string>& lines)
{
    EXPECT_EQ(SetupLineAmiss(lines), "");
    EXPECT_EQ(CountLines(lines, " is ready"), kStates);
    EXPECT_EQ(CountLines(lines, "OnMessage : STATES_COMPLETE"), 1);
    EXPECT_EQ(FindLine(lines, "An exception has occured"), -1);
}

CSaverProbe::CSaverProbe(const std::string& arguments, const std::string& extraEnvironment)
{
    m_output = g_world->prefix.File("probe-output.txt");
    // Every probe writes to this one file; old text left in it could satisfy WaitFor too early.
    std::filesystem::remove(m_output);
    std::string command = g_world->Shell() + extraEnvironment + " " + kWine + " " +
                          Quote(VOTESCAPE_WINDOWS_BUILD "/saver_probe.exe") + " " + arguments + " > " + Quote(m_output) +
                          " 2>&1";
    // The command is captured by value, as the local string is gone once the constructor returns.
    m_thread = std::thread([command] { RunAndCapture(command); });
}

void CSaverProbe::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CSaverProbe::WaitFor(const std::string& text, std::chrono::seconds limit)
{
    return WaitUntil([&] { return Output().find(text) != std::string::npos; }, limit, std::chrono::milliseconds(100));
}

std::string CSaverProbe::Output() const
{
    return ReplaceAll(ReadFile(m_output), "\r\n", "\n");
}

void WineSaver::SetUp()
{
    ASSERT_TRUE(g_world->ready) << "no Wine prefix";
    ASSERT_TRUE(std::filesystem::exists(WindowsFolder() + "/votescape.scr")) << "run scripts/windows.sh first";
}

std::string DriveC()
{
    return g_world->prefix.Path() + "/drive_c";
}

std::string OnDriveC(const std::string& windowsPath)
{
    // The first two characters are dropped unchecked, so the path must begin with a drive and
    // colon.
    return DriveC() + ReplaceAll(windowsPath.substr(2), "\\", "/");
}

std::string RootRoaming()
{
    std::error_code ignored;
    for (const auto& user : std::filesystem::directory_iterator(DriveC() + "/users", ignored))
    {
        std::string name = user.path().filename().string();
        if (name != "Public" && name != "Łukasz" && std::filesystem::exists(user.path() / "AppData/Roaming"))
            return user.path().string() + "/AppData/Roaming";
    }
    return std::string();
}

void RunInWine(const std::string& arguments)
{
    // Output and exit status are dropped, so deleting a key that is not there passes quietly.
    RunAndCapture(g_world->Shell() + "LANG=C.UTF-8 LC_ALL=C.UTF-8 " + kWine + " " + arguments + " >/dev/null 2>&1");
}

std::map<std::string, std::string> EnvironmentWith(const std::map<std::string, std::string>& extra)
{
    std::map<std::string, std::string> environment = g_world->Environment();
    environment["LANG"] = "C.UTF-8";
    // Applied last, so extra overrides the world's values; an empty value blanks a variable but
    // keeps its entry.
    for (const auto& [name, value] : extra)
        environment[name] = value;
    return environment;
}

void ForgetApplicationData(const std::string& roaming)
{
    std::filesystem::remove_all(roaming + "/Quillmere");
}

CSaverCopy::CSaverCopy(const std::string& windowsPath, const std::string& leavingOut) : m_unix(OnDriveC(windowsPath))
{
    std::filesystem::remove_all(m_unix);
    std::filesystem::create_directories(std::filesystem::path(m_unix).parent_path());
    std::filesystem::copy(WindowsFolder(), m_unix, std::filesystem::copy_options::recursive);
    // Without this check an empty name would delete the whole copy.
    if (!leavingOut.empty())
        std::filesystem::remove_all(m_unix + "/" + leavingOut);
}

CSaverCopy::~CSaverCopy()
{
    // An exception leaving a destructor would end the program, so errors are ignored.
    std::error_code ignored;
    std::filesystem::remove_all(m_unix, ignored);
}

} // namespace support
