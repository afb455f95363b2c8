// The native Windows saver (votescape.scr from scripts/windows.sh) under Wine on a private
// Xvfb: full screen with the poll document from a server on this machine, the configuration
// dialog, the registry's settings, what it tells Windows about itself, and the feed over HTTPS.
// Read through its log in the prefix's application-data folder, screenshots, and the probe.
#include "WineHarness.h"

#include "tests/support/HttpServer.h"
#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/TestCa.h"
#include "votescape/version.h"

#include <filesystem>
#include <functional>
#include <regex>

using namespace std::chrono_literals;

namespace support
{
namespace
{

TEST_F(WineSaver, FullScreenDrawsTheMapFromTheLocalServerAndEndsOnAKey)
{
    std::string document = support::ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    ASSERT_FALSE(document.empty());
    support::CTestHttpServer server(support::CTestHttpServer::Answer(200, document));
    g_world->server = server.Port();

    support::CChildProcess saver({kWine, Scr(), "/s"}, g_world->Environment());
    g_world->WaitForAppData(180s);
    ASSERT_FALSE(g_world->AppData().empty()) << "no application-data folder; " << saver.Stderr();
    ASSERT_TRUE(support::WaitForLogLine(g_world->LogPath(), "OnMessage : STATES_COMPLETE", 180s))
        << support::ReadFile(g_world->LogPath()) << saver.Stderr();
    for (const char* file : {"plugins.cfg", "ogre.cfg", "resources.cfg", "Votescape.xml", "VotescapePoint.xml"})
        EXPECT_TRUE(std::filesystem::exists(g_world->AppData() + "/" + file)) << file;

    std::vector<std::string> lines = support::LogLines(g_world->LogPath());
    ExpectStartedAndLoaded(lines);
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1"), 0);
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_GE(support::FindLine(lines, "GL Renderer Started"), 0); // the engine's own line: WGL on Wine
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /Votescape.xml HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("User-Agent: Votescape\r\n"), std::string::npos) << requests[0];

    // The intro looks closely at one state: blue may be only the Harris part of the tally.
    ASSERT_TRUE(support::WaitUntilDrawn(g_world->LogPath(), 60s)) << support::ReadFile(g_world->LogPath());
    std::string shot = ShotWhenColoured("wine-fullscreen", 2000, 500, 30s);
    SColours colours = CountColours(shot);
    EXPECT_GT(colours.red, 2000) << shot;
    EXPECT_GT(colours.blue, 500) << shot;
    ASSERT_TRUE(saver.Running()) << saver.Stderr();

    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
    g_world->server = support::RefusingPort();
}

TEST_F(WineSaver, ConfigureShowsTheDialogAndOkClosesIt)
{
    support::CChildProcess saver({kWine, Scr(), "/c"}, g_world->Environment());
    CSaverProbe probe("dialog 'Statepulse (Press F1 for help)' 120", "SAVER_PROBE_PAUSE_MS=3000");
    ASSERT_TRUE(probe.WaitFor("title:", 150s)) << probe.Output() << saver.Stderr();
    ASSERT_TRUE(probe.WaitFor("control", 10s)) << probe.Output();
    std::this_thread::sleep_for(1s);
    Shot("wine-configure");
    probe.Join();

    std::string output = probe.Output();
    EXPECT_NE(output.find("title: Statepulse (Press F1 for help)\n"), std::string::npos) << output;
    const std::string version = "control 1030 Static: Statepulse Screensaver " +
                                std::to_string(VOTESCAPE_VERSION_MAJOR) + "." + std::to_string(VOTESCAPE_VERSION_MINOR) + "\n";
    EXPECT_NE(output.find(version), std::string::npos) << output;
    EXPECT_NE(output.find("control 1028 Static"), std::string::npos) << output; // the picture
    EXPECT_NE(output.find("control 1 Button: OK\n"), std::string::npos) << output;
    EXPECT_NE(output.find("closed\n"), std::string::npos) << output;
    EXPECT_EQ(saver.Wait(20s), 1) << saver.Stderr(); // the dialog's result, as on Linux
}

// Settings where Windows keeps them: the folder's example imported as a user would, then the
// data server set with reg: with no environment variable the saver downloads the document
// (a date of its own, drawn in the overlay) from the server the registry names.
TEST_F(WineSaver, TheRegistrysDataServerReachesTheDownload)
{
    const std::string key = "HKCU\\Software\\Quillmere\\Votescape";
    const std::string regOutput = g_world->prefix.File("reg-output.txt");
    // Output to a file: a pipe could be held open by a Wine server that reg starts.
    auto reg = [&](const std::string& arguments) {
        support::RunAndCapture(g_world->Shell() + kWine + " reg " + arguments + " > " + Quote(regOutput) + " 2>&1");
        return support::ReplaceAll(support::ReadFile(regOutput), "\r\n", "\n");
    };
    struct KeyRemoved
    {
        std::function<std::string(const std::string&)> reg;
        std::string key;
        ~KeyRemoved() { reg("delete " + Quote(key) + " /f"); }
    } removed{reg, key};

    reg("import " + Quote("Z:" + support::ReplaceAll(WindowsFolder() + "/Votescape-settings.reg", "/", "\\")));
    std::string stored = reg("query " + Quote(key));
    EXPECT_NE(stored.find("DataServer    REG_SZ"), std::string::npos) << stored;
    EXPECT_NE(stored.find("FrameInterval    REG_DWORD    0x10\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("ShowFrameRate    REG_DWORD    0x0\n"), std::string::npos) << stored;

    std::string document = support::ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    const std::string date = "October 1, 2031";
    document = std::regex_replace(document, std::regex("date=\"[^\"]*\""), "date=\"" + date + "\"",
                                  std::regex_constants::format_first_only);
    ASSERT_NE(document.find(date), std::string::npos);
    support::CTestHttpServer server(support::CTestHttpServer::Answer(200, document));
    reg("add " + Quote(key) + " /v DataServer /t REG_SZ /d 127.0.0.1:" + std::to_string(server.Port()) + " /f");

    auto environment = g_world->Environment();
    environment["VOTESCAPE_DATA_SERVER"] = ""; // empty: removed, whatever this process has
    if (!g_world->AppData().empty())
        std::filesystem::remove(g_world->LogPath());
    support::CChildProcess saver({kWine, Scr(), "/s"}, environment);
    g_world->WaitForAppData(180s);
    ASSERT_TRUE(support::WaitForLogLine(g_world->LogPath(), "OnMessage : STATES_COMPLETE", 180s))
        << support::ReadFile(g_world->LogPath()) << saver.Stderr();
    ASSERT_TRUE(support::WaitForLogLine(g_world->LogPath(), "\"" + date + "\"", 30s)) << support::ReadFile(g_world->LogPath());
    std::vector<std::string> lines = support::LogLines(g_world->LogPath());
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1"), 0);
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_EQ(server.Requests().size(), 1u);
    int drawn = support::FindLine(lines, "\"" + date + "\"");
    ASSERT_GE(drawn, 0);
    EXPECT_NE(lines[drawn].find("Overlay element Date:"), std::string::npos) << lines[drawn];

    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
}

// What Windows shows of the file (Properties > Details), read back through the Windows API
// (GetFileVersionInfoW, VerQueryValueW): the project's one version, the maker, a description,
// an icon, and a manifest asking for common controls 6 and declaring DPI awareness.
TEST_F(WineSaver, DescribesItselfToWindows)
{
    CSaverProbe probe("describe " + Quote("Z:" + support::ReplaceAll(Scr(), "/", "\\")));
    ASSERT_TRUE(probe.WaitFor("icons:", 120s)) << probe.Output();
    probe.Join();
    const std::string output = probe.Output();
    const std::string quad = VOTESCAPE_VERSION_QUAD;
    for (const std::string& line :
         {"file version: " + quad, "product version: " + quad, std::string("string FileVersion: ") + VOTESCAPE_VERSION,
          std::string("string ProductVersion: ") + VOTESCAPE_VERSION, std::string("string CompanyName: Quillmere"),
          std::string("string ProductName: Votescape"), std::string("string FileDescription: Votescape screen saver"),
          std::string("string OriginalFilename: votescape.scr"), std::string("icons: 1")})
        EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
    for (const char* manifest : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                                 "publicKeyToken=\"6595b64144ccf1df\"", ">true/pm</dpiAware>",
                                 ">PerMonitorV2, PerMonitor</dpiAwareness>",
                                 "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>", // Windows 7
                                 "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) // 10 and 11
        EXPECT_NE(output.find(manifest), std::string::npos) << manifest << "\n" << output;
    EXPECT_NE(output.find("version=\"" + quad + "\""), std::string::npos) << "the manifest's own version\n" << output;
}

// The engine's DLLs, built without a resource script, describe themselves too.
TEST_F(WineSaver, TheEngineDllsDescribeThemselves)
{
    for (const char* dll : {"OgreMain", "OgreOverlay", "RenderSystem_GL", "Codec_STBI"})
    {
        SCOPED_TRACE(dll);
        CSaverProbe probe("describe " + Quote("Z:" + support::ReplaceAll(WindowsFolder(), "/", "\\") + "\\" + dll + ".dll"));
        ASSERT_TRUE(probe.WaitFor("icons:", 120s)) << probe.Output();
        probe.Join();
        const std::string output = probe.Output();
        for (const std::string& line : {std::string("file version: 1.12.10.0"), std::string("string ProductName: OGRE"),
                                        std::string("string OriginalFilename: ") + dll + ".dll",
                                        std::string("string LegalCopyright: Copyright (c) 2000-2013 Torus Knot "
                                                    "Software Ltd; MIT License")})
            EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
    }
}

// The feed from end to end on Windows: votescape-feed on 538's final 2024 table as of
// 2024-11-04, served over HTTPS with a certificate of a CA the test makes, downloaded by
// WinINet with INTERNET_FLAG_SECURE and drawn: 51 states and the report's tally. The CA is
// trusted inside this test's own Wine prefix only (its local machine Root store, where Wine's
// crypt32 looks besides the host's CA files): nothing outside the prefix trusts it.
// The server certificate names 127.0.0.1 as a DNS name too: Wine 8's SSL policy compares the
// server name with DNS names only, and an address-only certificate fails with error 12038
// (CERT_E_CN_NO_MATCH) although its chain leads to the trusted CA.
TEST_F(WineSaver, TheFeedIsDownloadedOverHttpsWithACaTrustedInThePrefixOnly)
{
    if (!*VOTESCAPE_FEED)
        GTEST_SKIP() << "built without the feed program (VOTESCAPE_FEED=OFF)";
    support::CTempFolder authority{"wine-ca"};
    support::CTestCa ca(authority.Path());
    ASSERT_TRUE(ca.Ok()) << ca.Output();
    support::CTempFolder site{"wine-site"};
    std::string report = support::RunAndCapture(
        "'" VOTESCAPE_FEED "' --democrat Harris --republican Trump --as-of 2024-11-04 --output " +
        Quote(site.Path() + "/Votescape.xml") + " " + Quote(VOTESCAPE_SOURCE_DIR "/tests/feed/data/polls-2024-general.csv") +
        " 2>&1");
    std::smatch tally;
    ASSERT_TRUE(std::regex_search(report, tally, std::regex("tally: Harris (\\d+) \\(narrow \\d+\\), Trump (\\d+)")))
        << report;
    support::CHttpsServer server(site.Path(), ca.Certificate("server"), ca.Key("server"));
    ASSERT_NE(0, server.Port());
    std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/Votescape.xml";

    std::string der = authority.Path() + "/ca.der";
    support::RunAndCapture("openssl x509 -in " + Quote(ca.CaFile()) + " -outform der -out " + Quote(der));
    // Its output goes to a file: the prefix's services that Wine starts with it inherit its
    // descriptors and outlive it, so a pipe would never end.
    std::string said = authority.Path() + "/trust.txt";
    support::RunAndCapture(g_world->Shell() + kWine + " " + Quote(VOTESCAPE_WINDOWS_BUILD "/trust_test_ca.exe") + " " +
                           Quote("Z:" + der) + " >" + Quote(said) + " 2>&1 </dev/null");
    std::string trusted = support::ReadFile(said);
    ASSERT_NE(trusted.find("trusted"), std::string::npos) << trusted;

    std::string log = g_world->LogPath();
    if (!g_world->AppData().empty())
        std::filesystem::remove(log);
    std::map<std::string, std::string> environment = g_world->Environment();
    environment["VOTESCAPE_DATA_SERVER"] = url;
    support::CChildProcess saver({kWine, Scr(), "/s"}, environment);
    g_world->WaitForAppData(180s);
    ASSERT_TRUE(support::WaitUntilDrawn(g_world->LogPath(), 180s)) << support::ReadFile(g_world->LogPath()) << saver.Stderr();
    std::vector<std::string> lines = support::LogLines(g_world->LogPath());
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from " + url), 0);
    EXPECT_GE(support::FindLine(lines, "CData: Posting Thread Complete"), 0) << support::ReadFile(g_world->LogPath());
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_EQ(support::CountLines(lines, " is ready"), kStates);
    EXPECT_GE(support::FindLine(lines, "CMap - Overlay element Democrats: "), 0);
    EXPECT_NE(support::ReadFile(g_world->LogPath()).find("\"Harris " + tally[1].str() + "\""), std::string::npos);
    EXPECT_NE(support::ReadFile(g_world->LogPath()).find("\"" + tally[2].str() + " Trump\""), std::string::npos);
    Shot("wine-feed-https");
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
}

} // namespace
} // namespace support
