// What the tests of the native Windows saver under Wine share: one Wine prefix and one private
// Xvfb for the whole program (making a prefix takes Wine most of a minute), the saver's folder
// from scripts/windows.sh, screenshots and their colours, the saver's log, the small Windows
// program (saver_probe.exe) that looks at the saver's windows from inside Wine, and the folders
// of the prefix's users.
#pragma once

#include "tests/support/Files.h"
#include "tests/support/Screenshot.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace support
{

inline const char kWine[] = "/usr/lib/wine/wine64";
inline const char kWineServer[] = "/usr/lib/wine/wineserver";
// The states of the shipped documents.
inline const int kStates = 51;

// The Windows folder a user gets (build-windows/Votescape).
std::string WindowsFolder();
// text quoted for sh.
std::string Quote(const std::string& text);

// The prefix, the X server and the port the saver downloads from; the wine server is kept
// running between the tests.
class CWineWorld : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    // What every saver and Wine command runs with, as a map and as sh assignments; the saver
    // logs what the overlay draws (support::WaitUntilDrawn reads it).
    std::map<std::string, std::string> Environment() const;
    std::string Shell() const;

    // The saver's folder in the prefix's application-data folder (the user's Roaming); empty
    // until the saver seeded it. WaitForAppData waits until it is there.
    std::string AppData() const;
    bool WaitForAppData(std::chrono::seconds limit) const;
    std::string LogPath() const { return AppData() + "/Votescape.log"; }

    CVirtualDisplay display{SDisplayOptions{"1024x768x24", true}};
    CTempFolder prefix{"wine"};
    unsigned short server = 0; // VOTESCAPE_DATA_SERVER's port
    bool ready = false;
};
extern CWineWorld* g_world;

// A screenshot of the Xvfb as test-screenshots/<name>.png; its path.
std::string Shot(const std::string& name);
// Screenshots taken until one shows enough of the map's colours or the limit passes (the
// frames after the states are drawn still fly the camera in); the last one's path.
std::string ShotWhenColoured(const std::string& name, long red, long blue, std::chrono::seconds limit);

// The engine came up step by step, every state was read and nothing was thrown.
void ExpectStartedAndLoaded(const std::vector<std::string>& lines);

// A command of the probe run on a thread of its own, its output in a file.
class CSaverProbe
{
public:
    explicit CSaverProbe(const std::string& arguments, const std::string& extraEnvironment = std::string());
    ~CSaverProbe() { Join(); }
    void Join();
    bool WaitFor(const std::string& text, std::chrono::seconds limit);
    // Wine's console writes CR LF.
    std::string Output() const;

private:
    std::string m_output;
    std::thread m_thread;
};

class WineSaver : public ::testing::Test
{
protected:
    void SetUp() override;
    std::string Scr() const { return WindowsFolder() + "/votescape.scr"; }
};

// The prefix's drive C: and the Unix path of a path on it ("C:\\a\\b" gives
// <prefix>/drive_c/a/b).
std::string DriveC();
std::string OnDriveC(const std::string& windowsPath);
// The Roaming folder of the prefix's own user (named after the Unix user).
std::string RootRoaming();
// Runs a command of Wine's (reg, ...) in the prefix, with UTF-8 arguments.
void RunInWine(const std::string& arguments);
// The world's environment in UTF-8 (Wine reads the UTF-8 paths of its command line), with extra.
std::map<std::string, std::string> EnvironmentWith(const std::map<std::string, std::string>& extra);
// The folder a previous test seeded names another saver's folder that is still there, so it
// would be kept: the tests that need a first run start from none.
void ForgetApplicationData(const std::string& roaming);

// The saver's folder copied to a folder of drive C: (a Windows path) for as long as it lives;
// without the entry named leavingOut ("media") when one is given.
class CSaverCopy
{
public:
    explicit CSaverCopy(const std::string& windowsPath, const std::string& leavingOut = std::string());
    ~CSaverCopy();
    CSaverCopy(const CSaverCopy&) = delete;
    CSaverCopy& operator=(const CSaverCopy&) = delete;

private:
    std::string m_unix;
};

} // namespace support
