// The native Windows saver under Wine checking its feed again while it runs (every 3 s here),
// on Windows' own HTTP client: the same story as on Linux. A change is drawn at the next check
// with its colours, tally and log lines; 304s while the feed stays the same; a feed that fails
// or sends a document the rules refuse leaves the picture; the next good document is drawn.
#include "WineHarness.h"

#include "tests/support/ChangingFeed.h"
#include "tests/support/LogFile.h"
#include "tests/support/Process.h"

#include <regex>

using namespace std::chrono_literals;

namespace support
{
namespace
{

const int kRefreshSeconds = 3;

SColours Colours(const std::string& name)
{
    SColours colours = ColoursOnScreen(g_world->display.Name(), "wine-live-feed-" + name);
    std::printf("%s: %ld red and %ld blue pixels in four screenshots\n", name.c_str(), colours.red, colours.blue);
    return colours;
}

TEST_F(WineSaver, AChangingFeedIsDrawnWhileItRunsAndFailuresLeaveThePicture)
{
    // The shipped 2024 result, then Harris ahead everywhere, then Trump ahead everywhere.
    const std::string blue = WithDate(Everywhere(ShippedPollDocument(), 60, 38), "Feed B");
    CChangingFeed feed;
    feed.Publish(WithDate(ShippedPollDocument(), "Feed A"), "\"a\"");
    CTestHttpServer server(feed.Handler());
    g_world->server = server.Port();
    auto log = [] { return LogLines(g_world->LogPath()); };
    auto waitFor = [](const std::string& text, std::chrono::seconds limit) {
        return WaitForLogLine(g_world->LogPath(), text, limit);
    };

    CChildProcess saver({kWine, Scr(), "/s"},
                        EnvironmentWith({{"VOTESCAPE_REFRESH_SECONDS", std::to_string(kRefreshSeconds)}}));
    g_world->WaitForAppData(180s);
    ASSERT_TRUE(WaitUntilDrawn(g_world->LogPath(), 180s)) << ReadFile(g_world->LogPath()) << saver.Stderr();
    EXPECT_EQ(LastCaption(log(), "Democrats"), "Harris 226");
    ASSERT_TRUE(waitFor("CData: The feed has not changed (304 Not Modified)", 60s)) << ReadFile(g_world->LogPath());

    int requests = feed.Requests();
    feed.Publish(blue, "\"b\"");
    ASSERT_TRUE(waitFor("CMap - The feed of Feed B changes 51 states", 60s)) << ReadFile(g_world->LogPath());
    EXPECT_EQ(feed.Requests(), requests + 1);
    std::this_thread::sleep_for(3s);
    std::vector<std::string> lines = log();
    EXPECT_GE(FindLine(lines, "CMap - Pennsylvania 49-50 -> 60-38"), 0);
    EXPECT_EQ(LastCaption(lines, "Democrats"), "Harris 538");
    EXPECT_EQ(LastCaption(lines, "Date"), "Feed B");
    SColours after = Colours("after");
    EXPECT_GT(after.blue, 20 * after.red);

    int notModified = feed.NotModified();
    while (feed.NotModified() < notModified + 2)
        std::this_thread::sleep_for(100ms);
    EXPECT_GE(feed.Conditional(), notModified + 2);

    feed.Fail();
    ASSERT_TRUE(waitFor("Votescape::CData Poll document refused: HTTP status 503", 60s));
    feed.Publish(std::regex_replace(blue, std::regex("democrat=\"60\""), "democrat=\"59.5\""), "\"broken\"");
    ASSERT_TRUE(waitFor("CData: The feed's new document is not taken; the map stays as it is", 60s));
    SColours failed = Colours("failed");
    EXPECT_GT(failed.blue, 20 * failed.red);
    lines = log();
    EXPECT_EQ(CountLines(lines, "CMap - The feed of "), 1);
    EXPECT_EQ(LastCaption(lines, "Democrats"), "Harris 538");

    feed.Publish(WithDate(Everywhere(ShippedPollDocument(), 38, 60), "Feed C"), "\"c\"");
    ASSERT_TRUE(waitFor("CMap - The feed of Feed C changes 51 states", 60s)) << ReadFile(g_world->LogPath());
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(LastCaption(log(), "Republicans"), "538 Trump");
    EXPECT_EQ(LastCaption(log(), "Date"), "Feed C");
    SColours recovered = Colours("recovered");
    EXPECT_GT(recovered.red, 20 * recovered.blue);

    RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
    g_world->server = RefusingPort();
}

} // namespace
} // namespace support
