// A feed that changes while the saver runs (checked every 3 s here): the new document on screen
// after the next check, with its colours and tally and the changes in the log; 304s while it
// stays the same; a feed that fails or sends a document the rules refuse leaves the picture as
// it is, the log saying why; the next good document is drawn when it recovers.
#include "Harness.h"

#include "tests/support/HttpServer.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <mutex>
#include <regex>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using support::CTestHttpServer;

namespace
{

const int kRefreshSeconds = 3;

// The feed: the document and its ETag as the test sets them, 304 to a request naming that
// ETag, 503 while told to fail; counts the requests and the 304s.
class CFeed
{
public:
    void Publish(const std::string& body, const std::string& etag)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_body = body;
        m_etag = etag;
        m_failing = false;
    }
    void Fail()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_failing = true;
    }
    CTestHttpServer::Handler Handler()
    {
        return [this](CTestHttpServer::CConnection& c, const std::string& request) {
            std::string response;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                ++m_requests;
                bool conditional = request.find("\r\nIf-None-Match: " + m_etag + "\r\n") != std::string::npos;
                m_conditional += conditional ? 1 : 0;
                if (m_failing)
                    response = CTestHttpServer::Response(503, "busy");
                else if (conditional)
                {
                    ++m_notModified;
                    response = "HTTP/1.1 304 Not Modified\r\nETag: " + m_etag + "\r\nConnection: close\r\n\r\n";
                }
                else
                    response = "HTTP/1.1 200 OK\r\nETag: " + m_etag + "\r\nContent-Length: " +
                               std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
            }
            c.Send(response);
        };
    }
    int Requests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }
    int NotModified()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_notModified;
    }
    int Conditional()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_conditional;
    }

private:
    std::mutex m_lock;
    std::string m_body;
    std::string m_etag;
    bool m_failing = false;
    int m_requests = 0;
    int m_notModified = 0;
    int m_conditional = 0;
};

std::string Shipped()
{
    return support::ReadFile(support::SourceDir() + "/media/data/Votescape.xml");
}

std::string WithDate(std::string document, const std::string& date)
{
    return std::regex_replace(document, std::regex("date=\"[^\"]*\""), "date=\"" + date + "\"");
}

// Every state and district to the other side: the map changes colour almost everywhere.
std::string Flipped(const std::string& document)
{
    return std::regex_replace(document, std::regex("republican=\"(\\d+)\" democrat=\"(\\d+)\""),
                              "republican=\"$2\" democrat=\"$1\"");
}

// The share of a screenshot in each side's hues, clearly red and clearly blue (read through
// ImageMagick as a binary PPM).
std::pair<double, double> RedAndBlue(const std::string& png)
{
    std::FILE* pipe = popen(("convert '" + png + "' ppm:- 2>/dev/null").c_str(), "r");
    if (!pipe)
        return {-1, -1};
    int width = 0, height = 0, maximum = 0;
    long red = 0, blue = 0, all = 0;
    if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maximum) == 3 && maximum == 255)
    {
        std::fgetc(pipe);
        unsigned char pixel[3];
        while (std::fread(pixel, 1, 3, pipe) == 3)
        {
            ++all;
            red += pixel[0] > pixel[2] + 50 && pixel[0] > pixel[1] + 40;
            blue += pixel[2] > pixel[0] + 50;
        }
    }
    pclose(pipe);
    return all ? std::make_pair(double(red) / all, double(blue) / all) : std::make_pair(-1.0, -1.0);
}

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
    // The red and blue shares of four screenshots a second apart, added up: whatever the
    // camera shows at the moment, the map's colours as a whole.
    std::pair<double, double> Colours(const std::string& name)
    {
        std::pair<double, double> sum{0, 0};
        for (int i = 0; i < 4; ++i)
        {
            std::string shot = support::ScreenshotPath("live-feed-" + name + "-" + std::to_string(i));
            EXPECT_TRUE(support::Screenshot(display.Name(), shot));
            std::pair<double, double> shares = RedAndBlue(shot);
            sum.first += shares.first;
            sum.second += shares.second;
            std::this_thread::sleep_for(1s);
        }
        return sum;
    }
};

TEST_F(LiveFeed, ChangesAreDrawnFailuresLeaveThePictureAndItRecovers)
{
    const std::string first = WithDate(Shipped(), "Feed A");
    const std::string flipped = WithDate(Flipped(Shipped()), "Feed B");
    CFeed feed;
    feed.Publish(first, "\"a\"");
    CTestHttpServer server(feed.Handler());
    support::CChildProcess saver(support::SaverCommand({"-window"}), Environment(server.Port()));
    ASSERT_TRUE(support::WaitUntilDrawn(LogPath(), 90s)) << support::ReadFile(LogPath()) << saver.Stderr();
    std::vector<std::string> lines = support::LogLines(LogPath());
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 226");
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed A");

    // Unchanged: every check is a 304 that names the document the saver has.
    ASSERT_TRUE(WaitFor("CData: The feed has not changed (304 Not Modified)"));
    ASSERT_TRUE(WaitFor("CData: Next check of the feed in"));
    std::this_thread::sleep_for(std::chrono::seconds(2 * kRefreshSeconds));
    auto before = Colours("before");

    // The feed changes: the first check after it brings the new picture.
    int requestsBefore = feed.Requests();
    Clock::time_point published = Clock::now();
    feed.Publish(flipped, "\"b\"");
    ASSERT_TRUE(WaitFor("CMap - The feed of Feed B changes 51 states")) << support::ReadFile(LogPath());
    double seconds = std::chrono::duration<double>(Clock::now() - published).count();
    EXPECT_EQ(feed.Requests(), requestsBefore + 1); // the next check, within one interval
    std::printf("the flipped feed drawn %.1f s after it was published (checks every %d s, +0-20%%)\n", seconds,
                kRefreshSeconds);
    lines = support::LogLines(LogPath());
    EXPECT_GE(support::FindLine(lines, "CMap - Pennsylvania 49-50 -> 50-49"), 0);
    EXPECT_GE(support::FindLine(lines, "CMap - ME-2 44-54 -> 54-44"), 0);
    std::this_thread::sleep_for(3s); // the changes shown, the bar at rest
    lines = support::LogLines(LogPath());
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 312");
    EXPECT_EQ(support::LastCaption(lines, "Republicans"), "226 Trump");
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed B");
    auto after = Colours("after");
    std::printf("red and blue shares of the picture: %.3f %.3f before, %.3f %.3f after\n", before.first,
                before.second, after.first, after.second);
    EXPECT_GT(before.first, before.second);
    EXPECT_GT(after.second, after.first);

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
    feed.Publish(std::regex_replace(flipped, std::regex("democrat=\"50\""), "democrat=\"49.5\""), "\"broken\"");
    ASSERT_TRUE(WaitFor("CData: The feed's new document is not taken; the map stays as it is", 60s));
    lines = support::LogLines(LogPath());
    EXPECT_GE(support::FindLine(lines, "Votescape::CData Poll document refused: "), 0);
    EXPECT_EQ(support::CountLines(lines, "CMap - The feed of "), 1);
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 312");
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed B");
    auto failed = Colours("failed");
    EXPECT_GT(failed.second, failed.first);

    // It recovers: the next good document is drawn.
    feed.Publish(WithDate(Shipped(), "Feed C"), "\"c\"");
    ASSERT_TRUE(WaitFor("CMap - The feed of Feed C changes 51 states", 60s)) << support::ReadFile(LogPath());
    std::this_thread::sleep_for(3s);
    lines = support::LogLines(LogPath());
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 226");
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed C");
    auto recovered = Colours("recovered");
    EXPECT_GT(recovered.first, recovered.second);
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
