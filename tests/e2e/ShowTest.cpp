// The whole show on the real saver: the poll document downloaded from a server on this
// machine, or read from the local copy when the server cannot be reached; then the display
// modes, recorded as screenshots.
#include "tests/support/HttpServer.h"
#include "Harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace
{

// Compared for equality with the number of "CMap - State " log lines, so a state logged twice
// fails a test just as a missing one does.
const int kStates = 51;

class Show : public support::SaverFixture
{
protected:
    // Hides the fixture's function of the same name, hence the qualified call inside. Each test
    // passes its own server as host:port, since the port is known only at run time.
    std::map<std::string, std::string> Environment(const std::string& server) const
    {
        return SaverFixture::Environment({{"VOTESCAPE_DATA_SERVER", server}});
    }

    // Judges a copy of the log taken by the caller: the completion line must already be in it, as
    // nothing here waits. The -1 means no such line was found.
    void ExpectAllStatesReady(const std::vector<std::string>& lines)
    {
        EXPECT_EQ(support::CountLines(lines, "CMap - State "), kStates);
        EXPECT_EQ(support::CountLines(lines, "OnMessage : STATES_COMPLETE"), 1);
        EXPECT_EQ(support::FindLine(lines, "CMap - Failed to create state entity"), -1);
    }
};

TEST_F(Show, FallsBackToTheLocalDocumentAndRunsThroughTheModes)
{
    support::CChildProcess saver(support::SaverCommand({"-window"}), Environment("127.0.0.1:" + std::to_string(support::RefusingPort())));
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "OnMessage : STATES_COMPLETE", 60s)) << support::ReadFile(LogPath());

    std::vector<std::string> lines = support::LogLines(LogPath());
    int request = support::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1");
    // Each search starts at the line found before it, which ties the three to one order. A missing
    // line gives -1 and fails its check: with the request at 40 and no failure line, -1 > 40 is
    // false.
    int failed = support::FindLine(lines, "CData: HttpSendRequest Failed", request);
    int fallback = support::FindLine(lines, "HTTP Failed - Reading local Votescape.xml", failed);
    EXPECT_GE(request, 0);
    EXPECT_GT(failed, request);
    EXPECT_GT(fallback, failed);
    ExpectAllStatesReady(lines);

    // One picture in each mode: the intro over Kansas, then 3 (close-up with the panel),
    // 4 (the others fall away), 5 (they return) and 2 (the overview), six seconds apart.
    std::filesystem::create_directories(VOTESCAPE_SCREENSHOT_DIR);
    const char* const names[] = {"show-1-intro", "show-3-closeup", "show-4-scatter", "show-5-regroup", "show-2-overview"};
    for (int mode = 0; mode < 5; ++mode)
    {
        // The waits add up: without retries the pictures come at about 2, 8, 14, 20 and 26 s after
        // the log was read, plus the time the screenshots take. Retries on the first picture push
        // all the later ones back.
        std::this_thread::sleep_for(mode == 0 ? 2s : 6s);
        std::string shot = std::string(VOTESCAPE_SCREENSHOT_DIR) + "/" + names[mode] + ".png";
        ASSERT_TRUE(support::Screenshot(display.Name(), shot));
        // A busy machine may still be uploading the state textures at the first look.
        for (int retry = 0; mode == 0 && retry < 10 && support::MeanBrightness(shot) <= 0.01; ++retry)
        {
            // Up to ten more looks, one second apart, each written over the same file, so the
            // check below judges the last one.
            std::this_thread::sleep_for(1s);
            ASSERT_TRUE(support::Screenshot(display.Name(), shot));
        }
        EXPECT_GT(support::MeanBrightness(shot), 0.01) << "black screen: " << shot;
        std::printf("screenshot: %s\n", shot.c_str());
    }
    // Checked before the signal is sent, so that a saver that ended by itself during the pictures
    // is reported as that, with its error output.
    ASSERT_TRUE(saver.Running()) << saver.Stderr();
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

TEST_F(Show, DownloadsThePollDocumentWithoutFallingBack)
{
    std::string document = support::ReadFile(support::SourceDir() + "/media/data/Votescape.xml");
    ASSERT_FALSE(document.empty());
    // Built before the saver, which needs its port, and so destroyed after it: the server is there
    // for the saver's whole life.
    support::CTestHttpServer server(support::CTestHttpServer::Answer(200, document));

    support::CChildProcess saver(support::SaverCommand({"-window"}), Environment("127.0.0.1:" + std::to_string(server.Port())));
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "OnMessage : CLOSE_HANDLE", 60s)) << support::ReadFile(LogPath());

    std::vector<std::string> lines = support::LogLines(LogPath());
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1"), 0);
    EXPECT_GE(support::FindLine(lines, "CData: Posting Thread Complete"), 0);
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_EQ(support::FindLine(lines, "Reading File"), -1);
    ExpectAllStatesReady(lines);

    std::vector<std::string> requests = server.Requests();
    // Exactly one: a repeated download fails too. It must be an ASSERT, because an empty list
    // would make requests[0] below invalid.
    ASSERT_EQ(requests.size(), 1u);
    // With position 0, rfind can match only at the very start, so this tests the prefix, the whole
    // request line.
    EXPECT_EQ(requests[0].rfind("GET /Votescape.xml HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("User-Agent: Votescape\r\n"), std::string::npos) << requests[0];

    std::string shot = support::ScreenshotPath("show-downloaded");
    EXPECT_GT(support::WaitUntilBrighter(display.Name(), shot, 0.01, 30s), 0.01) << shot;
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
