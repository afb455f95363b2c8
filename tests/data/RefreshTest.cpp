// The loader checking its feed again while the saver runs (a second apart in these tests):
// conditional requests answered 304 that change nothing, a new document taken and kept, checks
// that fail or bring a refused document changing nothing, the back-off after them, the feed's
// own time between checks, a first download that failed followed by the feed when it comes
// back, and a release in the middle of a wait or of a check.
#include "LoaderFixture.h"

#include "simple/RefPtr.h"

#include "tests/support/HttpServer.h"
#include "tests/support/Platform.h"
#include "tests/support/Watchdog.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

using support::CTestHttpServer;
using support::CWatchdog;
using support::RunningUnderWine;
using Connection = CTestHttpServer::CConnection;
using Simple::CRefPtr;

namespace
{

// A feed whose document the test changes while the loader runs. It answers 304 to a request
// that names its current version, counts what it was asked, and can be told to fail or to
// hold a connection without a word.
class CFeed
{
public:
    enum class EMode
    {
        Serve,
        Fail,  // 503
        Stall, // accepts and says nothing until the client goes
    };

    void Publish(const std::string& body, const std::string& etag, const std::string& headers = std::string())
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_body = body;
        m_etag = etag;
        m_headers = headers;
        m_mode = EMode::Serve;
    }
    void SetMode(EMode mode)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_mode = mode;
    }
    CTestHttpServer::Handler Handler()
    {
        return [this](Connection& c, const std::string& request) { Answer(c, request); };
    }
    int NotModified()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_notModified;
    }
    // Whether a stalled connection was closed by the client.
    bool StallEnded()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_stallEnded;
    }

private:
    void Answer(Connection& c, const std::string& request)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_mode == EMode::Stall)
        {
            guard.unlock();
            bool closed = c.WaitForClose(60);
            guard.lock();
            m_stallEnded = closed;
            return;
        }
        if (m_mode == EMode::Fail)
        {
            guard.unlock();
            c.Send(CTestHttpServer::Response(503, "busy"));
            return;
        }
        std::string response;
        if (!m_etag.empty() && request.find("\r\nIf-None-Match: " + m_etag + "\r\n") != std::string::npos)
        {
            ++m_notModified;
            response = "HTTP/1.1 304 Not Modified\r\nETag: " + m_etag + "\r\n" + m_headers + "Connection: close\r\n\r\n";
        }
        else
        {
            response = "HTTP/1.1 200 OK\r\n" + (m_etag.empty() ? "" : "ETag: " + m_etag + "\r\n") + m_headers +
                       "Content-Length: " + std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        }
        guard.unlock();
        c.Send(response);
    }

    std::mutex m_lock;
    EMode m_mode = EMode::Serve;
    std::string m_body;
    std::string m_etag;
    std::string m_headers;
    int m_notModified = 0;
    bool m_stallEnded = false;
};

// The fixture's poll document with another date and Ohio's figures.
std::string Poll(const std::string& date, const std::string& ohio = "republican='48' democrat='47'")
{
    std::string poll = kPoll;
    poll.replace(poll.find("November 3"), 10, date);
    poll.replace(poll.find("republican='48' democrat='47'"), 29, ohio);
    return poll;
}

std::vector<int> Figures(IData& data, const char* name)
{
    CRefPtr<IStateData> state;
    if (FAILED(data.FindState(name, state.Receive())))
        return {};
    int democrat = -1, republican = -1;
    state->GetDemocratPercent(democrat);
    state->GetRepublicanPercent(republican);
    return {democrat, republican};
}

// The threads of this process (Linux), to see the loader's worker end.
size_t Threads()
{
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        count += task.is_directory() ? 1 : 0;
    return count;
}

// Delivers what comes until done() holds, looking again every few milliseconds: for what the
// worker logs, which no message follows.
void PollUntil(const std::function<bool()>& done)
{
    while (!done())
    {
        PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The wait logged after the checks reported so far (the line follows the report).
std::string WaitAfterChecks(CTestLog& log, size_t checks)
{
    PollUntil([&] { return log.Lines({"CData: Next check of the feed in "}).size() >= checks; });
    return log.Lines({"CData: Next check of the feed in "}).at(checks - 1);
}

bool Begins(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

size_t Failures(const std::vector<bool>& checks)
{
    return (size_t)std::count(checks.begin(), checks.end(), false);
}

class RefreshTest : public DataLoaderTest
{
protected:
    std::string Geometry() { return dir.Write("VotescapePoint.xml", kGeometry); }
    std::string Kept() { return dir.File("Votescape-download.xml"); }
    std::string LocalCopy() { return dir.File("Votescape.xml"); }
};

TEST_F(RefreshTest, UnchangedIs304NewIsTakenFailuresChangeNothingAndBackOff)
{
    CWatchdog watchdog(60);
    CFeed feed;
    feed.Publish(Poll("November 3"), "\"v1\"");
    CTestHttpServer server(feed.Handler(), g_port);
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&events, Geometry().c_str(), LocalCopy().c_str(), data.Receive()));

    // The first download and two checks that find it unchanged.
    PumpUntil([&] { return events.checks.size() >= 3; });
    EXPECT_EQ(events.calls, (std::vector<std::string>{"ready Iowa", "ready Ohio", "ready Utah", "complete 3"}));
    EXPECT_EQ(events.checks, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(events.lastIntervalMs, 1000u);
    EXPECT_GE(feed.NotModified(), 2);
    std::vector<std::string> requests = server.Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].find("If-None-Match"), std::string::npos);
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i].find("\r\nIf-None-Match: \"v1\"\r\n"), std::string::npos) << requests[i];
    EXPECT_TRUE(Log().Has("CData: The feed has not changed (304 Not Modified)"));
    std::string wait = WaitAfterChecks(Log(), 3);
    EXPECT_TRUE(Begins(wait, "CData: Next check of the feed in 1.")) << wait;

    // A new document: taken, kept, and read through the loader; the records read before keep
    // the figures they had.
    CRefPtr<IStateData> ohioBefore;
    ASSERT_EQ(S_OK, data->FindState("Ohio", ohioBefore.Receive()));
    const std::string changed = Poll("November 4", "republican='46' democrat='49'");
    feed.Publish(changed, "\"v2\"");
    PumpUntil([&] { return events.calls.back() == "changed November 4"; });
    EXPECT_EQ(Figures(*data.Get(), "Ohio"), (std::vector<int>{49, 46}));
    int democrat = 0;
    ohioBefore->GetDemocratPercent(democrat);
    EXPECT_EQ(democrat, 47);
    EXPECT_TRUE(Log().Has("CData: The feed has changed"));
    EXPECT_EQ(ReadWholeFile(Kept()), changed);

    // A check that fails changes nothing; the next one waits twice as long.
    size_t calls = events.calls.size();
    feed.SetMode(CFeed::EMode::Fail);
    PumpUntil([&] { return Failures(events.checks) == 1; });
    EXPECT_TRUE(Log().Has("Votescape::CData Poll document refused: HTTP status 503"));
    EXPECT_TRUE(Log().Has("CData: The feed could not be checked; the map stays as it is"));
    wait = WaitAfterChecks(Log(), events.checks.size());
    EXPECT_TRUE(Begins(wait, "CData: Next check of the feed in 2.")) << wait;

    // A document the rules refuse changes nothing either; the wait doubles again.
    feed.Publish(Poll("November 5", "republican='46' democrat='49.5'"), "\"v3\"");
    PumpUntil([&] { return Failures(events.checks) == 2; });
    EXPECT_TRUE(Log().Has(
        "Votescape::CData Poll document refused: Ohio has a democrat percentage of \"49.5\", not a whole number"));
    EXPECT_TRUE(Log().Has("CData: The feed's new document is not taken; the map stays as it is"));
    wait = WaitAfterChecks(Log(), events.checks.size());
    EXPECT_TRUE(Begins(wait, "CData: Next check of the feed in 4.")) << wait;
    EXPECT_EQ(events.calls.size(), calls);
    std::string date;
    data->GetDate(date);
    EXPECT_EQ(date, "November 4");
    EXPECT_EQ(ReadWholeFile(Kept()), changed);

    // The feed recovers: the next good document is taken and the waits are short again.
    feed.Publish(Poll("November 6", "republican='45' democrat='50'"), "\"v4\"");
    PumpUntil([&] { return events.calls.back() == "changed November 6"; });
    EXPECT_EQ(Figures(*data.Get(), "Ohio"), (std::vector<int>{50, 45}));
    PumpUntil([&] { return events.checks.back(); });
    wait = WaitAfterChecks(Log(), events.checks.size());
    EXPECT_TRUE(Begins(wait, "CData: Next check of the feed in 1.")) << wait;

    data.Reset();
    PumpPending();
}

// The feed's own time between checks, bounded to 1-60 minutes, wins over the setting; a release
// during the wait ends the worker at once.
TEST_F(RefreshTest, TheFeedsMaxAgeSetsTheWaitAndAReleaseEndsIt)
{
    CWatchdog watchdog(30);
    CFeed feed;
    feed.Publish(Poll("November 3"), "\"v1\"", "Cache-Control: public, max-age=600\r\n");
    CTestHttpServer server(feed.Handler(), g_port);
    size_t threads = RunningUnderWine() ? 0 : Threads();
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&events, Geometry().c_str(), data.Receive()));
    PumpUntil([&] { return !events.checks.empty(); });
    EXPECT_EQ(events.lastIntervalMs, 600000u);
    std::string wait = WaitAfterChecks(Log(), 1);
    int seconds = std::atoi(wait.c_str() + std::strlen("CData: Next check of the feed in "));
    EXPECT_GE(seconds, 600) << wait;
    EXPECT_LE(seconds, 720) << wait;

    data.Reset();
    PumpPending();
    if (!RunningUnderWine())
    {
        while (Threads() > threads)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A check under way when the loader is released is cancelled: the connection closes at once and
// the worker ends.
TEST_F(RefreshTest, AReleaseDuringACheckCancelsIt)
{
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine's WinINet does not end a blocked call when its handle is closed";
    CWatchdog watchdog(30);
    CFeed feed;
    feed.Publish(Poll("November 3"), "\"v1\"");
    CTestHttpServer server(feed.Handler(), g_port);
    size_t threads = Threads();
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&events, Geometry().c_str(), data.Receive()));
    PumpUntil([&] { return !events.checks.empty(); });
    feed.SetMode(CFeed::EMode::Stall);
    while (server.Requests().size() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    data.Reset();
    PumpPending();
    while (!feed.StallEnded() || Threads() > threads + 1) // the stalled connection's own thread
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A first download that failed leaves the map to the local copy; the feed, when it answers,
// brings a whole document (with its geometry, for a map that has nothing to draw). The same
// body again, without validators, is seen to be unchanged without reading it.
TEST_F(RefreshTest, AfterAFailedStartTheFeedIsTakenWhenItAnswers)
{
    CWatchdog watchdog(30);
    CFeed feed;
    feed.Publish(Poll("November 3"), "");
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&events, Geometry().c_str(), data.Receive()));
    PumpUntil([&] { return !events.checks.empty(); });
    EXPECT_EQ(events.calls, (std::vector<std::string>{"failed"}));
    EXPECT_EQ(events.checks, (std::vector<bool>{false}));
    std::string wait = WaitAfterChecks(Log(), 1);
    EXPECT_TRUE(Begins(wait, "CData: Next check of the feed in 2.")) << wait; // a failed start is a failure

    CTestHttpServer server(feed.Handler(), g_port);
    PumpUntil([&] { return events.calls.back() == "changed November 3"; });
    CRefPtr<IStateData> iowa;
    ASSERT_EQ(S_OK, data->FindState("Iowa", iowa.Receive()));
    int points = 0;
    iowa->GetPointCount(points);
    EXPECT_EQ(points, 3);

    PollUntil([&] { return Log().Has("CData: The feed has not changed"); });
    EXPECT_EQ(events.calls.back(), "changed November 3");
    EXPECT_EQ(feed.NotModified(), 0);
    data.Reset();
    PumpPending();
}

} // namespace
