// A feed that changes while the saver runs (checked every 3 s here): the new document on screen
// after the next check, with its colours and tally and the changes in the log; 304s while it
// stays the same; a feed that fails or sends a document the rules refuse leaves the picture as
// it is, the log saying why; the next good document is drawn when it recovers.
#include "Harness.h"

#include "tests/support/ChangingFeed.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <mutex>
#include <regex>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using support::CChangingFeed;
using support::CTestHttpServer;
using support::Everywhere;
using support::ShippedPollDocument;
using support::WithDate;

namespace
{

const int kRefreshSeconds = 3;

class LiveFeed : public support::SaverFixture
{
protected:
    std::map<std::string, std::string> Environment(unsigned short port) const
    {
        return SaverFixture::Environment({{"VOTESCAPE_DATA_SERVER", "127.0.0.1:" + std::to_string(port)},
                                          {"VOTESCAPE_REFRESH_SECONDS", std::to_string(kRefreshSeconds)},
                                          {"VOTESCAPE_LOG_OVERLAY", "1"}});
    }

    // Waits for a line of the log, at most limit.
    bool WaitFor(const std::string& text, std::chrono::milliseconds limit = 30s)
    {
        return support::WaitForLogLine(LogPath(), text, limit);
    }
    support::SColours Colours(const std::string& name)
    {
        support::SColours colours = support::ColoursOnScreen(display.Name(), "live-feed-" + name);
        std::printf("%s: %ld red and %ld blue pixels in four screenshots\n", name.c_str(), colours.red,
                    colours.blue);
        return colours;
    }
};

TEST_F(LiveFeed, ChangesAreDrawnFailuresLeaveThePictureAndItRecovers)
{
    // The shipped 2024 result, then Harris ahead everywhere, then Trump ahead everywhere: the
    // map all one colour, whatever the camera looks at.
    const std::string first = WithDate(ShippedPollDocument(), "Feed A");
    const std::string blue = WithDate(Everywhere(ShippedPollDocument(), 60, 38), "Feed B");
    const std::string red = WithDate(Everywhere(ShippedPollDocument(), 38, 60), "Feed C");
    CChangingFeed feed;
    feed.Publish(first, "\"a\"");
    CTestHttpServer server(feed.Handler());
    support::CChildProcess saver(support::SaverCommand({"-window"}), Environment(server.Port()));
    ASSERT_TRUE(support::WaitUntilDrawn(LogPath(), 90s)) << support::ReadFile(LogPath()) << saver.Stderr();
    std::vector<std::string> lines = support::LogLines(LogPath());
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 226");
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed A");

    // Unchanged: every check is a 304 that names the document the saver has.
    ASSERT_TRUE(WaitFor("CData: The feed has not changed (304 Not Modified)"));
    support::SColours before = Colours("before");
    EXPECT_GT(before.red, 0);

    // The feed changes: the first check after it brings the new picture.
    int requestsBefore = feed.Requests();
    Clock::time_point published = Clock::now();
    feed.Publish(blue, "\"b\"");
    ASSERT_TRUE(WaitFor("CMap - The feed of Feed B changes 51 states")) << support::ReadFile(LogPath());
    double seconds = std::chrono::duration<double>(Clock::now() - published).count();
    EXPECT_EQ(feed.Requests(), requestsBefore + 1); // the next check, within one interval
    std::printf("the new feed drawn %.1f s after it was published (checks every %d s, +0-20%%)\n", seconds,
                kRefreshSeconds);
    lines = support::LogLines(LogPath());
    EXPECT_GE(support::FindLine(lines, "CMap - Pennsylvania 49-50 -> 60-38"), 0);
    EXPECT_GE(support::FindLine(lines, "CMap - ME-2 44-54 -> 60-38"), 0);
    std::this_thread::sleep_for(3s); // the changes shown, the bar at rest
    lines = support::LogLines(LogPath());
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 538");
    EXPECT_EQ(support::LastCaption(lines, "Republicans"), "Republicans"); // no stale 312
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed B");
    support::SColours after = Colours("after");
    EXPECT_GT(after.blue, 20 * after.red);

    // Then 304s again, each naming the new version.
    int notModified = feed.NotModified();
    int conditional = feed.Conditional();
    while (feed.NotModified() < notModified + 2)
        std::this_thread::sleep_for(100ms);
    EXPECT_GE(feed.Conditional(), conditional + 2);

    // The feed fails, then sends a document the rules refuse: the picture stays.
    feed.Fail();
    ASSERT_TRUE(WaitFor("Votescape::CData Poll document refused: HTTP status 503"));
    ASSERT_TRUE(WaitFor("CData: The feed could not be checked; the map stays as it is"));
    feed.Publish(std::regex_replace(blue, std::regex("democrat=\"60\""), "democrat=\"59.5\""), "\"broken\"");
    ASSERT_TRUE(WaitFor("CData: The feed's new document is not taken; the map stays as it is", 60s));
    support::SColours failed = Colours("failed");
    EXPECT_GT(failed.blue, 20 * failed.red);
    lines = support::LogLines(LogPath());
    EXPECT_GE(support::FindLine(lines, "Votescape::CData Poll document refused: Alabama has a democrat "
                                       "percentage of \"59.5\", not a whole number"),
              0);
    EXPECT_EQ(support::CountLines(lines, "CMap - The feed of "), 1);
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 538");
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed B");

    // It recovers: the next good document is drawn.
    feed.Publish(red, "\"c\"");
    ASSERT_TRUE(WaitFor("CMap - The feed of Feed C changes 51 states", 60s)) << support::ReadFile(LogPath());
    std::this_thread::sleep_for(3s);
    lines = support::LogLines(LogPath());
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Democrats");
    EXPECT_EQ(support::LastCaption(lines, "Republicans"), "538 Trump");
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed C");
    support::SColours recovered = Colours("recovered");
    EXPECT_GT(recovered.red, 20 * recovered.blue);
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
