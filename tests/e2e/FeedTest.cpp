// The feed from end to end: votescape-feed on 538's final 2024 poll table as of 2024-11-04,
// the document published on an HTTPS server on 127.0.0.1 with a certificate of a CA the test
// makes, downloaded and drawn by the real saver: 51 states and the feed's tally on the bar.
#include "Harness.h"
#include "tests/support/TestCa.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>

using namespace std::chrono_literals;

namespace
{

// GoogleTest makes a fresh fixture for each test, so the tests share no display, log, site or CA.
// The assertions in SetUp are fatal: when one fails, the test body does not run.
class Feed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        ASSERT_TRUE(ca.Ok()) << ca.Output();
    }
    // The saver writes here because both tests pass appData's path to it as XDG_DATA_HOME.
    std::string LogPath() const { return support::AppDataDir(appData.Path()) + "/Votescape.log"; }

    support::CVirtualDisplay display{{"1024x576x24", true}};
    support::CTempFolder appData{"e2e"};
    support::CTempFolder site{"e2e"};
    support::CTempFolder authority{"e2e"};
    // Declared after authority, whose path it takes: members are built in order of declaration.
    // The CA's folder is apart from site, so the server's root does not hold it.
    support::CTestCa ca{authority.Path()};
};

TEST_F(Feed, TheRealPollTableIsPublishedOverHttpsAndDrawnWithTheReportsTally)
{
    std::filesystem::create_directories(site.Path() + "/feeds/2024");
    std::string document = site.Path() + "/feeds/2024/Votescape.xml";
    // The 2>&1 puts error output into the report too, so a failed match below prints what went
    // wrong.
    std::string report = support::RunAndCapture(
        "'" VOTESCAPE_FEED "' --democrat Harris --republican Trump --as-of 2024-11-04 --output '" + document + "' '" +
        support::SourceDir() + "/tests/feed/data/polls-2024-general.csv' 2>&1");
    std::smatch tally;
    // Three groups are captured: Harris, Trump and tied. The narrow counts must be there but are
    // not kept.
    ASSERT_TRUE(std::regex_search(report, tally, std::regex("tally: Harris (\\d+) \\(narrow \\d+\\), Trump (\\d+) "
                                                            "\\(narrow \\d+\\), tied (\\d+)")))
        << report;
    std::printf("feed report: %s\n", tally[0].str().c_str());
    int democrat = std::stoi(tally[1]), republican = std::stoi(tally[2]), tied = std::stoi(tally[3]);
    // Every electoral vote falls to one side or is tied, for example 226 + 312 + 0 = 538.
    EXPECT_EQ(538, democrat + republican + tied);

    // Declared before the saver and so destroyed after it: the server is there for as long as the
    // saver runs.
    support::CHttpsServer server(site.Path(), ca.Certificate("server"), ca.Key("server"));
    ASSERT_NE(0, server.Port());
    std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/feeds/2024/Votescape.xml";
    support::CChildProcess saver(support::SaverCommand({"-window"}), {{"DISPLAY", display.Name()},
                                   {"XDG_DATA_HOME", appData.Path()},
                                   {"VOTESCAPE_NO_DIALOGS", "1"},
                                   {"VOTESCAPE_LOG_OVERLAY", "1"},
                                   {"VOTESCAPE_DATA_SERVER", url},
                                   {"VOTESCAPE_CA_FILE", ca.CaFile()}});
    ASSERT_TRUE(support::WaitUntilDrawn(LogPath(), 120s)) << support::ReadFile(LogPath());
    // The log is read once, after the drawing is done; the checks below all look at this copy.
    std::vector<std::string> lines = support::LogLines(LogPath());
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from " + url), 0);
    EXPECT_GE(support::FindLine(lines, "CData: Posting Thread Complete"), 0);
    // FindLine gives -1 for a line that is not there, so this rules out the fall back to the local
    // file.
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_EQ(support::CountLines(lines, "CMap - State "), 51);
    // The sides mirror each other: the name comes first for Democrats, the number first for
    // Republicans, as in "Harris 226" and "312 Trump".
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris " + std::to_string(democrat));
    EXPECT_EQ(support::LastCaption(lines, "Republicans"), std::to_string(republican) + " Trump");
    // With 20 tied votes or fewer the Ties caption is not checked.
    if (tied > 20)
    {
        EXPECT_EQ(support::LastCaption(lines, "Ties"), std::to_string(tied));
    }
    EXPECT_EQ(support::LastCaption(lines, "Date"), "November 4, 2024");

    std::filesystem::create_directories(VOTESCAPE_SCREENSHOT_DIR);
    std::string shot = std::string(VOTESCAPE_SCREENSHOT_DIR) + "/feed-2024-11-04.png";
    ASSERT_TRUE(support::Screenshot(display.Name(), shot));
    // The log alone could pass with a black window; the brightness shows that something reached
    // the screen.
    EXPECT_GT(support::MeanBrightness(shot), 0.01) << shot;
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

// The same feed without the test CA among the trusted authorities is not taken: the saver
// checks the certificate and draws its local copy.
TEST_F(Feed, AnUntrustedCertificateIsRefused)
{
    support::WriteFile(site.Path() + "/Votescape.xml", support::ReadFile(support::SourceDir() + "/media/data/Votescape.xml"));
    support::CHttpsServer server(site.Path(), ca.Certificate("server"), ca.Key("server"));
    ASSERT_NE(0, server.Port());
    support::CChildProcess saver(support::SaverCommand({"-window"}), {{"DISPLAY", display.Name()},
                                   {"XDG_DATA_HOME", appData.Path()},
                                   {"VOTESCAPE_NO_DIALOGS", "1"},
                                   {"VOTESCAPE_CA_FILE", ""},
                                   {"VOTESCAPE_DATA_SERVER",
                                    "https://127.0.0.1:" + std::to_string(server.Port()) + "/Votescape.xml"}});
    // Waiting for the states to complete, not for the failure, lets the log hold both the refusal
    // and the fallback when it is read.
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "OnMessage : STATES_COMPLETE", 60s)) << support::ReadFile(LogPath());
    std::vector<std::string> lines = support::LogLines(LogPath());
    // The exact error matters: a server that could not be reached would also lead to the local
    // copy, but not with this line.
    EXPECT_GE(support::FindLine(lines, "CData: HttpSendRequest Failed: error 12045 (the server's certificate is not from "
                                   "a trusted authority), security flags 0x00000000"),
              0)
        << support::ReadFile(LogPath());
    EXPECT_GE(support::FindLine(lines, "HTTP Failed - Reading local Votescape.xml"), 0);
    // A download gives 51 states as well, so only the two lines above tell where these came from.
    EXPECT_EQ(support::CountLines(lines, "CMap - State "), 51);
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
