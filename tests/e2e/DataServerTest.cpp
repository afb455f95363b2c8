// The data server as the real saver meets it: none configured (no connection at all, the
// local copy at once), downloads that must be refused (each with its reason in the log, the
// local copy drawn instead), the last good download drawn when a later one fails, and a server
// that trickles.
#include "Harness.h"

#include "tests/support/HttpServer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

using namespace std::chrono_literals;

using support::CTestHttpServer;

namespace
{

const int kStates = 51;

class DataServer : public support::SaverFixture
{
protected:
    std::map<std::string, std::string> Environment(const std::string& server) const
    {
        return SaverFixture::Environment({{"VOTESCAPE_DATA_SERVER", server}, {"VOTESCAPE_LOG_OVERLAY", "1"}});
    }

    // Runs the saver until its map and tally are drawn and returns its log; stops it.
    std::vector<std::string> RunUntilDrawn(const std::string& server)
    {
        std::filesystem::remove(LogPath());
        support::CChildProcess saver(support::SaverCommand({"-window"}), Environment(server));
        bool drawn = support::WaitUntilDrawn(LogPath(), 90s);
        std::vector<std::string> lines = support::LogLines(LogPath());
        EXPECT_TRUE(drawn) << support::ReadFile(LogPath()) << saver.Stderr();
        EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
        return lines;
    }
};

std::string ShippedDocument()
{
    return support::ReadFile(support::SourceDir() + "/media/data/Votescape.xml");
}

// The direct children of pid (Linux keeps them per thread; the main thread's are the ones).
std::vector<pid_t> Children(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    pid_t child;
    while (file >> child)
        children.push_back(child);
    return children;
}

TEST_F(DataServer, NoneConfiguredOpensNoConnectionAndDrawsTheLocalCopyAtOnce)
{
    // Every socket, connect, send and file opened by the saver and its threads, traced. The X
    // server is reached through its Unix socket; the C library may ask the name-service cache
    // about users (a Unix socket too). A host name lookup would read /etc/hosts or
    // /etc/resolv.conf and open an Internet socket.
    std::string trace = appData.Path() + "/connect.trace";
    support::CChildProcess strace({"/usr/bin/strace", "-f", "-qq", "-e", "trace=socket,connect,sendto,sendmsg,open,openat",
                                   "-o", trace, support::SaverExecutable(), "-window"},
                                  Environment(""));
    bool drawn = support::WaitUntilDrawn(LogPath(), 180s);
    std::this_thread::sleep_for(2s); // time enough for anything that would follow
    std::vector<std::string> lines = support::LogLines(LogPath());
    for (pid_t saver : Children(strace.Pid()))
        kill(saver, SIGTERM);
    EXPECT_GE(strace.Wait(10s), 0);
    ASSERT_TRUE(drawn) << support::ReadFile(LogPath()) << strace.Stderr();

    EXPECT_GE(support::FindLine(lines, "No data server is configured - Reading local Votescape.xml"), 0);
    EXPECT_EQ(support::FindLine(lines, "Requesting"), -1);
    EXPECT_EQ(support::FindLine(lines, "CData:"), -1);
    EXPECT_EQ(support::CountLines(lines, "CMap - State "), kStates);
    EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 226");
    EXPECT_EQ(support::LastCaption(lines, "Republicans"), "312 Trump");

    std::string calls = support::ReadFile(trace);
    ASSERT_NE(calls.find("connect("), std::string::npos) << "the trace saw not even the X connection:\n" << calls;
    std::istringstream stream(calls);
    std::string call;
    while (std::getline(stream, call))
    {
        EXPECT_EQ(call.find("AF_INET"), std::string::npos) << call; // AF_INET and AF_INET6
        EXPECT_EQ(call.find("/etc/resolv.conf"), std::string::npos) << call;
        EXPECT_EQ(call.find("/etc/hosts"), std::string::npos) << call;
        EXPECT_EQ(call.find("/etc/gai.conf"), std::string::npos) << call;
    }
}

// Each download would have drawn a wrong map, or a failure taken for a success; the saver logs
// why it refused it and draws the local copy.
TEST_F(DataServer, UnsoundDownloadsAreRefusedWithTheirReasonAndTheLocalCopyIsDrawn)
{
    const std::string good = ShippedDocument();
    ASSERT_FALSE(good.empty());
    std::string fractions = std::regex_replace(good, std::regex("republican=\"\\d+\" democrat=\"\\d+\""),
                                               "republican=\"49.9\" democrat=\"49.1\"");
    std::string atlantis = std::regex_replace(
        good, std::regex("</Votescape>"),
        "  <state name=\"Atlantis 1\" republican=\"30\" democrat=\"60\" votes=\"0\"/>\n</Votescape>");
    const struct
    {
        const char* what;
        CTestHttpServer::Handler handler;
        std::string reason;
    } cases[] = {
        {"fractions", CTestHttpServer::Answer(200, fractions),
         "Alabama has a democrat percentage of \"49.1\", not a whole number"},
        {"a state not on the map", CTestHttpServer::Answer(200, atlantis), "Atlantis 1 is not a state of the map"},
        {"status 500", CTestHttpServer::Answer(500, good), "HTTP status 500"},
        {"a body 1000 bytes short",
         [good](CTestHttpServer::CConnection& c, const std::string&) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(good.size()) + "\r\n\r\n" +
                    good.substr(0, good.size() - 1000));
         },
         "the body ended after " + std::to_string(good.size() - 1000) + " of the " + std::to_string(good.size()) +
             " bytes of its Content-Length"},
        {"a NUL byte arriving alone",
         [good](CTestHttpServer::CConnection& c, const std::string&) {
             std::string body = good.substr(0, 200) + '\0' + good.substr(200);
             if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                        body.substr(0, 200)) &&
                 !c.WaitForClose(1) && c.Send(std::string(1, '\0')) && !c.WaitForClose(1))
                 c.Send(body.substr(201));
         },
         "a NUL byte at offset 200"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestHttpServer server(c.handler);
        std::vector<std::string> lines = RunUntilDrawn("127.0.0.1:" + std::to_string(server.Port()));
        int refused = support::FindLine(lines, "Votescape::CData Poll document refused: " + c.reason);
        EXPECT_GE(refused, 0) << c.reason;
        EXPECT_GT(support::FindLine(lines, "HTTP Failed - Reading local Votescape.xml"), refused);
        EXPECT_EQ(support::CountLines(lines, "CMap - State "), kStates);
        EXPECT_EQ(support::LastCaption(lines, "Democrats"), "Harris 226");
        EXPECT_EQ(support::LastCaption(lines, "Republicans"), "312 Trump");
        EXPECT_FALSE(std::filesystem::exists(support::AppDataDir(appData.Path()) + "/Votescape-download.xml"));
    }
}

TEST_F(DataServer, AFailedDownloadAfterAGoodOneDrawsTheGoodOne)
{
    std::string feed = std::regex_replace(ShippedDocument(), std::regex("date=\"November 5, 2024\""),
                                          "date=\"Feed of November 4, 2024\"");
    std::string local = support::AppDataDir(appData.Path()) + "/Votescape.xml";
    std::string kept = support::AppDataDir(appData.Path()) + "/Votescape-download.xml";
    {
        CTestHttpServer server(CTestHttpServer::Answer(200, feed));
        std::vector<std::string> lines = RunUntilDrawn("127.0.0.1:" + std::to_string(server.Port()));
        EXPECT_GE(support::FindLine(lines, "Votescape::CData Kept the download in " + kept), 0);
        EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed of November 4, 2024");
    }
    EXPECT_EQ(support::ReadFile(kept), feed);
    EXPECT_EQ(support::ReadFile(local), ShippedDocument()); // the user's copy is never written

    CTestHttpServer failing(CTestHttpServer::Answer(503, "busy"));
    std::vector<std::string> lines = RunUntilDrawn("127.0.0.1:" + std::to_string(failing.Port()));
    EXPECT_GE(support::FindLine(lines, "Votescape::CData Poll document refused: HTTP status 503"), 0);
    EXPECT_GE(support::FindLine(lines, "HTTP Failed - Reading the last good download " + kept), 0);
    EXPECT_GE(support::FindLine(lines, "Votescape::CData Reading File " + kept), 0);
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed - Reading local Votescape.xml"), -1);
    EXPECT_EQ(support::CountLines(lines, "CMap - State "), kStates);
    EXPECT_EQ(support::LastCaption(lines, "Date"), "Feed of November 4, 2024");
}

// A server that sends a byte a second is given up when the whole download's deadline passes
// (4 s by default), and the local copy is drawn then.
TEST_F(DataServer, ATricklingServerLeavesTheScreenEmptyForSecondsOnly)
{
    CTestHttpServer server([](CTestHttpServer::CConnection& c, const std::string&) {
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"))
            return;
        for (int i = 0; i < 60 && !c.WaitForClose(1) && c.Send("<"); ++i)
        {
        }
    });
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    support::CChildProcess saver(support::SaverCommand({"-window"}), Environment("127.0.0.1:" + std::to_string(server.Port())));
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "Requesting Votescape.xml from ", 60s)) << support::ReadFile(LogPath());
    auto requested = Clock::now();
    bool drawn = support::WaitUntilDrawn(LogPath(), 90s);
    auto end = Clock::now();
    std::vector<std::string> lines = support::LogLines(LogPath());
    ASSERT_TRUE(drawn) << support::ReadFile(LogPath());
    // For the record: the engine's set-up before the request depends on the machine's load;
    // from the request on the deadline bounds the wait.
    auto ms = [](Clock::duration d) { return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    std::printf("a server sending a byte a second: request %lld ms after the start, map and tally drawn %lld ms "
                "after the request (%lld ms after the start)\n",
                ms(requested - start), ms(end - requested), ms(end - start));
    int abandoned = support::FindLine(lines, "CData: Download not finished within 4000 ms, abandoned");
    EXPECT_GE(abandoned, 0);
    EXPECT_GT(support::FindLine(lines, "HTTP Failed - Reading local Votescape.xml"), abandoned);
    EXPECT_EQ(support::CountLines(lines, "CMap - State "), kStates);
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
