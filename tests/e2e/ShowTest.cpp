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

const int kStates = 51;

class Show : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        ASSERT_FALSE(appData.Path().empty());
    }

    std::map<std::string, std::string> Environment(const std::string& server) const
    {
        return {{"DISPLAY", display.Name()},
                {"XDG_DATA_HOME", appData.Path()},
                {"VOTESCAPE_NO_DIALOGS", "1"},
                {"VOTESCAPE_DATA_SERVER", server}};
    }

    std::string LogPath() const { return e2e::AppDataDir(appData.Path()) + "/Votescape.log"; }

    void ExpectAllStatesReady(const std::vector<std::string>& lines)
    {
        EXPECT_EQ(e2e::CountLines(lines, "CMap - State "), kStates);
        EXPECT_EQ(e2e::CountLines(lines, "OnMessage : STATES_COMPLETE"), 1);
        EXPECT_EQ(e2e::FindLine(lines, "CMap - Failed to create state entity"), -1);
    }

    e2e::VirtualDisplay display{"1024x576x24"};
    e2e::TempFolder appData;
};

TEST_F(Show, FallsBackToTheLocalDocumentAndRunsThroughTheModes)
{
    e2e::Saver saver({"-window"}, Environment("127.0.0.1:" + std::to_string(support::RefusingPort())));
    ASSERT_TRUE(e2e::WaitForLogLine(LogPath(), "OnMessage : STATES_COMPLETE", 60s)) << e2e::ReadFile(LogPath());

    std::vector<std::string> lines = e2e::LogLines(LogPath());
    int request = e2e::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1");
    int failed = e2e::FindLine(lines, "CData: HttpSendRequest Failed", request);
    int fallback = e2e::FindLine(lines, "HTTP Failed - Reading local Votescape.xml", failed);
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
        std::this_thread::sleep_for(mode == 0 ? 2s : 6s);
        std::string shot = std::string(VOTESCAPE_SCREENSHOT_DIR) + "/" + names[mode] + ".png";
        ASSERT_TRUE(e2e::Screenshot(display.Name(), shot));
        // A busy machine may still be uploading the state textures at the first look.
        for (int retry = 0; mode == 0 && retry < 10 && e2e::MeanBrightness(shot) <= 0.01; ++retry)
        {
            std::this_thread::sleep_for(1s);
            ASSERT_TRUE(e2e::Screenshot(display.Name(), shot));
        }
        EXPECT_GT(e2e::MeanBrightness(shot), 0.01) << "black screen: " << shot;
        std::printf("screenshot: %s\n", shot.c_str());
    }
    ASSERT_TRUE(saver.Running()) << saver.Stderr();
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

TEST_F(Show, DownloadsThePollDocumentWithoutFallingBack)
{
    std::string document = e2e::ReadFile(e2e::SourceDir() + "/media/data/Votescape.xml");
    ASSERT_FALSE(document.empty());
    support::CTestHttpServer server(support::CTestHttpServer::Answer(200, document));

    e2e::Saver saver({"-window"}, Environment("127.0.0.1:" + std::to_string(server.Port())));
    ASSERT_TRUE(e2e::WaitForLogLine(LogPath(), "OnMessage : CLOSE_HANDLE", 60s)) << e2e::ReadFile(LogPath());

    std::vector<std::string> lines = e2e::LogLines(LogPath());
    EXPECT_GE(e2e::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1"), 0);
    EXPECT_GE(e2e::FindLine(lines, "CData: Posting Thread Complete"), 0);
    EXPECT_EQ(e2e::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_EQ(e2e::FindLine(lines, "Reading File"), -1);
    ExpectAllStatesReady(lines);

    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /Votescape.xml HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("User-Agent: Votescape\r\n"), std::string::npos) << requests[0];

    // The first frames of the map can take a while on a loaded machine or under a sanitizer.
    std::string shot = std::string(VOTESCAPE_SCREENSHOT_DIR) + "/show-downloaded.png";
    std::filesystem::create_directories(VOTESCAPE_SCREENSHOT_DIR);
    double brightness = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         brightness <= 0.01 && std::chrono::steady_clock::now() < deadline;)
    {
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(e2e::Screenshot(display.Name(), shot));
        brightness = e2e::MeanBrightness(shot);
    }
    EXPECT_GT(brightness, 0.01) << shot;
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
