// The settings of the configuration dialog (/c) under Wine, changed through saver_probe as a
// user would change them: what OK stores in HKCU\Software\Quillmere\Votescape, Cancel storing
// nothing, values the saver could not use refused in the dialog with a sentence, and the saver
// then using what was stored.
#include "tests/support/HttpServer.h"
#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/windows/WineHarness.h"
#include "tests/windows/WineRegistry.h"

#include <filesystem>
#include <map>

using namespace std::chrono_literals;

namespace support
{
namespace
{

const char kTitle[] = "Statepulse (Press F1 for help)";
const char kSettingsKey[] = "HKCU\\Software\\Quillmere\\Votescape";

std::map<std::string, std::string> StoredSettings()
{
    return RegistryValues(kSettingsKey);
}

class WineConfigure : public WineSaver
{
protected:
    void SetUp() override
    {
        WineSaver::SetUp();
        RunInWine(std::string("reg delete ") + Quote(kSettingsKey) + " /f");
    }
    void TearDown() override { RunInWine(std::string("reg delete ") + Quote(kSettingsKey) + " /f"); }

    // Opens /c, lets the probe do the actions, and returns what it saw. The dialog shows what
    // is stored: no VOTESCAPE_DATA_SERVER of the world's.
    std::string Configure(const std::string& actions)
    {
        CChildProcess saver({kWine, Scr(), "/c"}, EnvironmentWith({{"VOTESCAPE_DATA_SERVER", ""}}));
        CSaverProbe probe("dialog " + Quote(kTitle) + " 150 " + actions);
        EXPECT_TRUE(probe.WaitFor("closed\n", 180s)) << probe.Output() << saver.Stderr();
        probe.Join();
        EXPECT_EQ(saver.Wait(20s), 1) << saver.Stderr(); // the dialog's result, OK or Cancel
        return probe.Output();
    }
};

// The controls of the dialog and the settings it shows: the built-in ones on a fresh key, the
// stored ones after OK stored them.
TEST_F(WineConfigure, OkStoresTheSettingsAndTheDialogShowsThemNextTime)
{
    std::string first = Configure("set 1031 https://polls.example.org/latest.xml set 1032 5 set 1033 33 check 1034 1 "
                                  "press 1");
    for (const char* line : {"control 1031 Edit: \n", "control 1032 Edit: 10\n", "control 1033 Edit: 16\n",
                             "control 1034 Button: &Show the frame rate\n", "closed\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    std::map<std::string, std::string> stored = StoredSettings();
    EXPECT_EQ(stored["DataServer"], "https://polls.example.org/latest.xml");
    EXPECT_EQ(stored["RefreshMinutes"], "0x5");
    EXPECT_EQ(stored["FrameInterval"], "0x21");
    EXPECT_EQ(stored["ShowFrameRate"], "0x1");

    std::string second = Configure("press 2");
    for (const char* line : {"control 1031 Edit: https://polls.example.org/latest.xml\n", "control 1032 Edit: 5\n",
                             "control 1033 Edit: 33\n", "control 1034 Button: &Show the frame rate [checked]\n"})
        EXPECT_NE(second.find(line), std::string::npos) << line << "\n" << second;
}

// Cancel, and values the saver could not use: nothing is stored; a refusal says why in the
// dialog, which stays open until Cancel.
TEST_F(WineConfigure, CancelAndRefusedValuesStoreNothing)
{
    const struct
    {
        const char* name;
        std::string actions;
        const char* says; // in the dialog's line, after OK; null: no OK pressed
    } cases[] = {
        {"changed, then Cancel", "set 1031 polls.example.org set 1033 100 press 2", nullptr},
        {"a feed that is no address", "set 1031 ftp://polls.example.org/x.xml press 1 press 2",
         "Votescape cannot download from \"ftp://polls.example.org/x.xml\""},
        {"a refresh beyond an hour", "set 1032 90 press 1 press 2", "from 0 (never) to 60"},
        {"too short a time between frames", "set 1033 5 press 1 press 2", "from 10 to 1000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string output = Configure(c.actions);
        if (c.says)
        {
            size_t line = output.find("control 1035 Static: ", output.find("still open\n"));
            ASSERT_NE(line, std::string::npos) << output;
            std::string note = output.substr(line, output.find('\n', line) - line);
            EXPECT_NE(note.find(c.says), std::string::npos) << note;
        }
        EXPECT_TRUE(StoredSettings().empty()) << "something was stored";
    }
}

// What OK stored is what the saver uses: the feed from the registry, downloaded and drawn.
TEST_F(WineConfigure, TheSaverUsesWhatWasStored)
{
    std::string document = ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    CTestHttpServer server(CTestHttpServer::Answer(200, document));
    const std::string feed = "http://127.0.0.1:" + std::to_string(server.Port()) + "/2024/latest.xml";
    std::string output = Configure("set 1031 " + feed + " press 1");
    ASSERT_NE(output.find("closed\n"), std::string::npos) << output;

    ForgetApplicationData(RootRoaming());
    const std::string log = RootRoaming() + "/Quillmere/Votescape/Votescape.log";
    CChildProcess saver({kWine, Scr(), "/s"}, EnvironmentWith({{"VOTESCAPE_DATA_SERVER", ""}}));
    ASSERT_TRUE(WaitForLogLine(log, "OnMessage : STATES_COMPLETE", 180s)) << ReadFile(log) << saver.Stderr();
    EXPECT_TRUE(WaitForLogLine(log, "CData: Posting Thread Complete", 30s)) << ReadFile(log);
    EXPECT_GE(FindLine(LogLines(log), "Requesting Votescape.xml from " + feed), 0) << ReadFile(log);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rfind("GET /2024/latest.xml HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
    RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
}

} // namespace
} // namespace support
