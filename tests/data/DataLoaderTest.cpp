// The loader in both modes, on a real message loop of the platform, against a real HTTP
// server on 127.0.0.1 and real files, with the engine's log manager behind the log gate.
#include "data/loader/IData.h"

#include "simple/AtomicFile.h"
#include "simple/Files.h"
#include "simple/Log.h"
#include "simple/RefPtr.h"

#include "TestFiles.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Platform.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using support::CMessageBoxes;
using support::CTestHttpServer;
using support::CWatchdog;
using support::NotCheckedUnderWine;
using support::RefusingPort;
using Connection = CTestHttpServer::CConnection;
using Simple::CRefPtr;

namespace
{

// The data-server setting is read once per process: every server of this program listens on
// this port, and a test that wants the connection refused starts none.
unsigned short g_port = 0;

// The process-wide settings go in through a gtest environment because its SetUp runs once, before
// the first test. By the time a test creates a loader they are in place, and since the server
// address is read once, setting it from a single test would come too late for the others.
class CEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The port has to be chosen before the address string is built from it, and it stays fixed
        // for the run. Servers are therefore started one after another on g_port, and each must be
        // gone before the next one can listen.
        g_port = RefusingPort();
        std::string server = "127.0.0.1:" + std::to_string(g_port);
        setenv("VOTESCAPE_DATA_SERVER", server.c_str(), 1);
        setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
        // The whole-download deadline, short so that the trickling servers end quickly; still
        // longer than the 2000 ms time-outs of each step.
        setenv("VOTESCAPE_DOWNLOAD_DEADLINE_MS", "3000", 1);
    }
};
// Registration happens during static initialisation, ahead of RUN_ALL_TESTS, so no main of its own
// is needed. gtest takes ownership of the environment and deletes it, so this pointer must not be
// deleted here.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new CEnvironment);

// The log as the map opens it, with a sink that keeps the system's own lines for the test to
// examine.
class CTestLog : public Simple::ILogSink
{
public:
    // Opening the log in the constructor's body means that the lock and the vector already exist
    // when the first line arrives. The destructor mirrors this: its body closes the log before the
    // members are destroyed.
    CTestLog() { Simple::OpenLog(this); }
    ~CTestLog() { Simple::CloseLog(); }

    // Lines come from the loader's worker as well as from the thread running the loop, hence the
    // lock. The text is copied into a string, so the caller's buffer need not outlive the call,
    // and waiters in WaitFor are woken to look again.
    void Write(const char* line) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back(line);
        m_added.notify_all();
    }

    // Returns a copy taken under the lock, so a test can walk the lines while the worker is still
    // adding more.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    // The lines that begin with one of the prefixes, in order.
    std::vector<std::string> Lines(std::initializer_list<const char*> prefixes)
    {
        // Works on a snapshot from Lines(), and a search from the end limited to position 0
        // amounts to "begins with". The break keeps a line that matches two prefixes from being
        // listed twice.
        std::vector<std::string> chosen;
        for (const std::string& line : Lines())
        {
            for (const char* prefix : prefixes)
            {
                if (line.rfind(prefix, 0) == 0)
                {
                    chosen.push_back(line);
                    break;
                }
            }
        }
        return chosen;
    }
    bool Has(const std::string& line)
    {
        std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Waits (the caller's watchdog bounding it) until a line is there.
    void WaitFor(const std::string& line)
    {
        // The predicate searches m_lines directly: calling Has() here would lock m_lock a second
        // time on the same thread. This wait dispatches no messages, so it suits lines written by
        // the worker, not those that depend on this thread's loop.
        std::unique_lock<std::mutex> guard(m_lock);
        m_added.wait(guard, [&] { return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end(); });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<std::string> m_lines;
};

// The map's side: what reaches IData_Events, on the thread that runs the loop.
struct SEvents : IData_Events
{
    // The callbacks are flattened into one list of strings, such as "ready Iowa" or "complete 3",
    // so a test can compare both content and order at once. There is no lock because delivery and
    // checking happen on the same thread.
    void OnStateReady(const char* name) override { calls.push_back(std::string("ready ") + name); }
    void OnStatesComplete(int count) override { calls.push_back("complete " + std::to_string(count)); }
    void OnThreadFailed() override { calls.push_back("failed"); }
    std::vector<std::string> calls;
};

// Runs the calling thread's message loop until done() holds.
void PumpUntil(const std::function<bool()>& done)
{
    MSG message;
    // The condition is tested again after each dispatched message, while GetMessageW sleeps until
    // one comes. It must therefore become true through something this thread dispatches; a change
    // made by the worker alone would not wake the loop. WM_QUIT or an error ends it early, and the
    // expectations that follow then show the gap.
    while (!done() && GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Delivers whatever is queued for the calling thread now.
void PumpPending()
{
    MSG message;
    // Unlike PumpUntil this returns as soon as the queue is empty. Tests call it after releasing a
    // loader, to show that nothing is delivered any more or to leave no message behind for the
    // next case.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The poll lists Ohio first, while the geometry starts with Iowa. The difference is deliberate
// material for the checks: "ready" calls are expected in the geometry's order, but GetState counts
// in the poll's order, so Iowa is index 1.
const char kPoll[] = "<Votescape date='November 3' republican='Rep' democrat='Dem' minor='2' major='1'>\n"
                     "  <state name='Ohio' source='Poll A' republican='48' democrat='47' votes='17'/>\n"
                     "  <state name='Iowa' republican='51' democrat='45' votes='6'/>\n"
                     "  <state name='Utah' votes='6'/>\n"
                     "</Votescape>\n";
// Iowa alone has a shape, three points and one triangle, which RecordsAreReadableOnceComplete
// reads back. Ohio and Utah have none and are still expected to be reported as ready.
const char kGeometry[] = "<VotescapePoints>\n"
                         "  <state name='Iowa'><point x='0' y='0'/><point x='4' y='0'/><point x='0' y='3'/>"
                         "<triangle first='0' second='1' third='2'/></state>\n"
                         "  <state name='Ohio'/>\n"
                         "  <state name='Utah'/>\n"
                         "</VotescapePoints>\n";
// Texas stands second, after a state that the poll does have. In server mode Iowa has thus been
// reported before the failure, whereas file mode is expected to deliver nothing at all.
const char kGeometryWithStranger[] = "<VotescapePoints><state name='Iowa'/><state name='Texas'/>"
                                     "<state name='Ohio'/><state name='Utah'/></VotescapePoints>";

// gtest builds a new fixture for each test, so every test starts with an open, empty log. m_log is
// declared last and so destroyed first: the log closes before the events and the temporary folder
// go.
class DataLoaderTest : public ::testing::Test
{
protected:
    DataLoaderTest() { NewLog(); }

    // The log is the process's: a new one replaces the old.
    CTestLog& NewLog()
    {
        // The old log must go before the new one is made. With a plain assignment the new object's
        // OpenLog would run first and the old one's CloseLog after it, closing the log that had
        // just been opened.
        m_log.reset();
        m_log = std::make_unique<CTestLog>();
        return *m_log;
    }
    // After this m_log is null, so Log() must not be called again until NewLog() has run.
    void CloseLog() { m_log.reset(); }
    CTestLog& Log() { return *m_log; }

    // The struct keyword lets the parameter name a type that is defined further down. It is
    // declared in the enclosing namespace, so this is the same SServerCase as the one below.
    void RunServerCase(const struct SServerCase& c);

    CTempDir dir;
    SEvents events;

private:
    std::unique_ptr<CTestLog> m_log;
};

// --- Server mode ----------------------------------------------------------------------------

struct SServerCase
{
    const char* what;
    CTestHttpServer::Handler handler; // null: nothing listens
    const char* geometry;             // null: no geometry file
    // The callbacks expected, in order. The list must not be empty, because RunServerCase looks at
    // its last entry to decide whether the download was meant to fail.
    std::vector<std::string> calls;
    // All lines expected to begin with "CData" or "Votescape::CData", in order. The last must be
    // the final one the worker writes, since RunServerCase waits for it before comparing; an empty
    // list is not allowed.
    std::vector<std::string> workerLines;
    const char* wineDiffers = nullptr; // why the case is not checked under Wine
};

// Sends the bytes exactly as given, for answers whose headers and body are meant to disagree. The
// lambda keeps its own copy, so a temporary string may be passed.
CTestHttpServer::Handler Raw(const std::string& bytes)
{
    return [bytes](Connection& connection, const std::string&) { connection.Send(bytes); };
}

const std::vector<std::string> kSucceeded = {"CData: Posting Thread Complete", "CData: Completed thread finished"};
// A request that could not be sent, with the reason WinINet gave.
std::vector<std::string> NotSentLines(const std::string& reason)
{
    // The three lines mark a failed request, the worker's report of failure and the worker's end.
    // The last one doubles as the line RunServerCase waits for.
    return {"CData: HttpSendRequest Failed: " + reason, "CData: Posting Thread Failed", "CData: Failed Thread Finished"};
}
// A document of the download that could not be read: the exception's code and what it means.
std::vector<std::string> ExceptionLines(const char* code, const std::string& meaning)
{
    // Unlike a refusal, which concerns a document's content or status, these cover a file or
    // answer that could not be opened or parsed. In the tables below "02" goes with a geometry
    // file that cannot be opened and "03" with an answer that is not XML.
    return {std::string("Votescape::CData (HTTP) An exception has occured : ") + code + ": " + meaning,
            "CData: Posting Thread Failed", "CData: Failed Thread Finished"};
}
std::vector<std::string> RefusedLines(const std::string& reason)
{
    return {"Votescape::CData Poll document refused: " + reason, "CData: Posting Thread Failed",
            "CData: Failed Thread Finished"};
}
// The 3000 is the value that SetUp puts into VOTESCAPE_DOWNLOAD_DEADLINE_MS; the two must be
// changed together.
const char kDeadlineLine[] = "CData: Download not finished within 3000 ms, abandoned";

// Sends head, then piece once a second (inside each step's 2000 ms time-out) until the client
// goes.
CTestHttpServer::Handler Trickle(const std::string& head, const std::string& piece)
{
    return [head, piece](Connection& c, const std::string&) {
        if (!c.Send(head))
            return;
        // All the work sits in the condition: a wait of one second, which also ends the loop if
        // the client closes, then the next piece. The bound of 60 rounds lets the handler finish
        // even if the client never goes away.
        for (int i = 0; i < 60 && !c.WaitForClose(1) && c.Send(piece); ++i)
        {
        }
    };
}

// Runs one download against a server on g_port and checks what reaches the map and the log.
void DataLoaderTest::RunServerCase(const SServerCase& c)
{
    SCOPED_TRACE(c.what);
    // The skip comes before the watchdog, the log and the server are set up, so a case left out
    // under Wine costs nothing and leaves the previous log in place.
    if (NotCheckedUnderWine(c.what, c.wineDiffers))
        return;
    CWatchdog watchdog(30);
    SEvents caseEvents;
    CTestLog& caseLog = NewLog();
    std::unique_ptr<CTestHttpServer> server;
    // With a null handler no server is created, and the request then meets a closed port, as the
    // "connection refused" case needs.
    if (c.handler)
        server = std::make_unique<CTestHttpServer>(c.handler, g_port);
    // File() merely gives a path, and none.xml is never written in this folder, which makes the
    // geometry file missing. Write() replaces the contents from the case before.
    std::string geometry = c.geometry ? dir.Write("VotescapePoint.xml", c.geometry) : dir.File("none.xml");

    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&caseEvents, geometry.c_str(), data.Receive()));
    // Success ends with CLOSE_HANDLE and failure with THREAD_FAILED, and both are logged when this
    // thread handles the message, so PumpUntil notices them.
    PumpUntil([&] { return caseLog.Has("OnMessage : CLOSE_HANDLE") || caseLog.Has("OnMessage : THREAD_FAILED"); });
    // The worker writes its last line on its own thread, independently of the message handled
    // above. Without this wait the comparison of the worker's lines could run before the list is
    // complete.
    caseLog.WaitFor(c.workerLines.back());

    EXPECT_EQ(c.calls, caseEvents.calls);
    EXPECT_EQ(c.workerLines, caseLog.Lines({"CData", "Votescape::CData"}));
    std::vector<std::string> deliveries;
    // Derives the expected message lines from the expected callbacks. For "ready Iowa", "failed"
    // that gives STATE_READY, THREAD_FAILED; for the good document it gives three STATE_READY, one
    // STATES_COMPLETE and, added below, CLOSE_HANDLE.
    for (const std::string& call : c.calls)
        deliveries.push_back(call == "failed" ? "OnMessage : THREAD_FAILED"
                                              : call.rfind("ready", 0) == 0 ? "OnMessage : STATE_READY"
                                                                            : "OnMessage : STATES_COMPLETE");
    if (c.calls.back() != "failed")
        deliveries.push_back("OnMessage : CLOSE_HANDLE");
    EXPECT_EQ(deliveries, caseLog.Lines({"OnMessage"}));
    if (server)
    {
        // Both paths are allowed because the redirect case makes a second request to /moved. The
        // user agent is checked on that request too.
        for (const std::string& request : server->Requests())
        {
            EXPECT_TRUE(request.rfind("GET /Votescape.xml HTTP/1.1\r\n", 0) == 0 ||
                        request.rfind("GET /moved/Votescape.xml HTTP/1.1\r\n", 0) == 0)
                << request;
            EXPECT_NE(std::string::npos, request.find("\r\nUser-Agent: Votescape\r\n")) << request;
        }
    }
    // The loader is released while caseEvents and the server still exist, and the queue is then
    // emptied so that no message of this case reaches the next one.
    data.Reset();
    PumpPending();
}

TEST_F(DataLoaderTest, ServerModeReportsEachOutcomeOnTheCreatingThread)
{
    const std::string poll = kPoll;
    // There is no Content-Length, so nothing in the headers tells the loader how much will come;
    // its own size limit has to end the download.
    const std::string endless = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<Votescape>";
    // Each row pairs an answer with the callbacks and log lines it must cause. The silent server
    // runs into the 2000 ms step time-out before the 3000 ms deadline, so it gives a send error,
    // while the trickling ones keep each step alive and reach the deadline. The error page is
    // refused for its status although its body would not parse either.
    const SServerCase cases[] = {
        {"good document", CTestHttpServer::Answer(200, poll), kGeometry,
         {"ready Iowa", "ready Ohio", "ready Utah", "complete 3"}, kSucceeded},
        {"error page with status 500",
         CTestHttpServer::Answer(500, "<html><body><h1>Internal Server Error</h1><p>oops<br></p></body></html>"),
         kGeometry, {"failed"}, RefusedLines("HTTP status 500")},
        {"empty body", CTestHttpServer::Answer(200, ""), kGeometry, {"failed"},
         ExceptionLines("03", "the answer is not XML")},
        {"silent server", [](Connection& c, const std::string&) { c.WaitForClose(20); }, kGeometry, {"failed"},
         // Wine's WinINet reports a server silent past the receive time-out as an aborted connection.
         NotSentLines(support::RunningUnderWine() ? "error 12030 (the connection was aborted)"
                                         : "error 12002 (the server did not answer in time)")},
        {"connection refused", nullptr, kGeometry, {"failed"},
         NotSentLines("error 12029 (no connection to the server)")},
        {"body cut short",
         Raw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(poll.size()) + "\r\n\r\n" +
             poll.substr(0, poll.size() / 2)),
         kGeometry, {"failed"},
         RefusedLines("the body ended after " + std::to_string(poll.size() / 2) + " of the " +
                      std::to_string(poll.size()) + " bytes of its Content-Length")},
        {"NUL after the document", CTestHttpServer::Answer(200, poll + std::string("\0<junk", 6)), kGeometry,
         {"failed"}, RefusedLines("a NUL byte at offset " + std::to_string(poll.size()))},
        {"NUL inside the markup", CTestHttpServer::Answer(200, poll.substr(0, 40) + '\0' + poll.substr(40)),
         kGeometry, {"failed"}, RefusedLines("a NUL byte at offset 40")},
        // A reader that fails fails the download: the local copy is read instead.
        {"geometry names a state the poll lacks", CTestHttpServer::Answer(200, poll), kGeometryWithStranger,
         {"ready Iowa", "failed"}, RefusedLines("it lacks Texas, a state of the map")},
        {"a state twice",
         CTestHttpServer::Answer(200, "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'>"
                                      "<s name='Iowa' votes='6'/><s name='Ohio'/><s name='Iowa' votes='6'/></Votescape>"),
         kGeometry, {"failed"}, RefusedLines("Iowa appears twice")},
        {"votes adding up past 538",
         CTestHttpServer::Answer(200, "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'>"
                                      "<s name='Iowa' votes='500'/><s name='Ohio' votes='39'/></Votescape>"),
         kGeometry, {"failed"}, RefusedLines("the electoral votes add up past 538 at Ohio")},
        // A few megabytes that would take hundreds as a tree fail as a malformed download.
        {"nesting 4 MB deep", CTestHttpServer::Answer(200, [] {
             // Builds about 1.4 million open tags of three bytes each. At 4 MB the text stays
             // below the 8388608-byte limit, so it is the parser's handling of the nesting that is
             // tested and not the size check.
             std::string text;
             while (text.size() < 4 * 1024 * 1024)
                 text += "<a>";
             return text;
         }()),
         kGeometry, {"failed"}, ExceptionLines("03", "the answer is not XML (damaged near line 1)")},
        {"a body trickling a byte a second", Trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", " "),
         kGeometry, {"failed"}, {kDeadlineLine, "CData: Posting Thread Failed", "CData: Failed Thread Finished"}},
        {"headers trickling a line a second", Trickle("HTTP/1.1 200 OK\r\n", "X-Slow: yes\r\n"), kGeometry, {"failed"},
         {kDeadlineLine, "CData: HttpSendRequest Failed: error 12017 (the download was cancelled)",
          "CData: Posting Thread Failed",
          "CData: Failed Thread Finished"},
         "Wine's WinINet does not end a blocked HttpSendRequest when its root handle is closed (the "
         "deadline's cancel), so the worker waits until the server stops"},
        {"a redirect to the moved document",
         [poll](Connection& c, const std::string& request) {
             // One handler serves both requests: the first path gets the 301, and the request that
             // follows it gets the document.
             if (request.rfind("GET /moved/Votescape.xml ", 0) == 0)
                 c.Send(CTestHttpServer::Response(200, poll));
             else
                 c.Send("HTTP/1.1 301 Moved Permanently\r\nLocation: /moved/Votescape.xml\r\nContent-Length: 0\r\n\r\n");
         },
         kGeometry, {"ready Iowa", "ready Ohio", "ready Utah", "complete 3"}, kSucceeded},
        {"geometry file missing", CTestHttpServer::Answer(200, poll), nullptr, {"failed"},
         ExceptionLines("02", "the geometry file could not be opened")},
        {"body without end",
         [endless](Connection& c, const std::string&) {
             // Pieces of 64 KB pass the limit of 8388608 bytes after 128 sends, well before the
             // 1024 allowed here. Send fails once the client has closed, which ends the loop.
             std::string filler(64 * 1024, ' ');
             if (c.Send(endless))
                 for (int i = 0; i < 1024 && c.Send(filler); ++i) // 64 MB at most, then give up
                 {
                 }
         },
         kGeometry, {"failed"},
         {"CData: Response larger than 8388608 bytes, download abandoned", "CData: Posting Thread Failed",
          "CData: Failed Thread Finished"}},
    };
    for (const SServerCase& c : cases)
        RunServerCase(c);
}

// A poll document of the fixture's three states with the given attributes for Ohio.
std::string PollWithOhio(const std::string& ohio)
{
    // The argument is pasted in as raw attribute text, so a case can leave an attribute out or
    // give it a malformed value. Iowa and Utah stay sound, so a refusal can come from Ohio alone.
    return "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'>"
           "<s name='Iowa' republican='51' democrat='45' votes='6'/><s name='Ohio' " +
           ohio + "/><s name='Utah' votes='6'/></Votescape>";
}

// Each download would otherwise have drawn a wrong picture or taken a failure for success.
TEST_F(DataLoaderTest, UnsoundDownloadsAreRefusedWithTheirReason)
{
    const std::string poll = kPoll;
    const std::vector<std::string> drawn = {"ready Iowa", "ready Ohio", "ready Utah", "complete 3"};
    // Where a row has two bad values, the expected reason shows the order of the checks: with 49.9
    // and 49.1 it is the democrat value that is named. The sound row sits on the edge: +048 and 52
    // make exactly 100, and 0017 counts as 17.
    const SServerCase cases[] = {
        {"a fraction", CTestHttpServer::Answer(200, PollWithOhio("republican='49.9' democrat='49.1' votes='17'")),
         kGeometry, {"failed"}, RefusedLines("Ohio has a democrat percentage of \"49.1\", not a whole number")},
        {"an exponent", CTestHttpServer::Answer(200, PollWithOhio("democrat='1e9' votes='17'")), kGeometry,
         {"failed"}, RefusedLines("Ohio has a democrat percentage of \"1e9\", not a whole number")},
        {"hexadecimal", CTestHttpServer::Answer(200, PollWithOhio("republican='0x32' votes='17'")), kGeometry,
         {"failed"}, RefusedLines("Ohio has a republican percentage of \"0x32\", not a whole number")},
        {"an empty number", CTestHttpServer::Answer(200, PollWithOhio("democrat='' votes='17'")), kGeometry,
         {"failed"}, RefusedLines("Ohio has a democrat percentage of \"\", not a whole number")},
        {"a space before the digits", CTestHttpServer::Answer(200, PollWithOhio("democrat=' 40' votes='17'")),
         kGeometry, {"failed"}, RefusedLines("Ohio has a democrat percentage of \" 40\", not a whole number")},
        {"votes with an exponent", CTestHttpServer::Answer(200, PollWithOhio("votes='1e3'")), kGeometry, {"failed"},
         RefusedLines("Ohio has \"1e3\" electoral votes, not a whole number")},
        {"a version that is not a number",
         CTestHttpServer::Answer(200, "<Votescape date='d' republican='r' democrat='d' minor='1.5' major='1'/>"),
         kGeometry, {"failed"}, RefusedLines("the minor version \"1.5\" is not a whole number")},
        {"percentages adding up past 100",
         CTestHttpServer::Answer(200, PollWithOhio("republican='100' democrat='100' votes='17'")), kGeometry,
         {"failed"}, RefusedLines("Ohio's percentages add up to 200, past 100")},
        {"a record that is not a state of the map",
         CTestHttpServer::Answer(200, "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'>"
                                      "<s name='Iowa' votes='6'/><s name='Ohio' votes='17'/><s name='Utah' votes='6'/>"
                                      "<s name='Atlantis 1' democrat='60' republican='30' votes='40'/></Votescape>"),
         kGeometry, {"failed"}, RefusedLines("Atlantis 1 is not a state of the map")},
        {"a good document behind status 404", CTestHttpServer::Answer(404, poll), kGeometry, {"failed"},
         RefusedLines("HTTP status 404")},
        {"a NUL byte in a piece of its own",
         [poll](Connection& c, const std::string&) {
             // The NUL is placed at offset 60, right after the closing quote of democrat='Dem'.
             // The Content-Length below is taken from the body with the NUL included, so the
             // length check has nothing to object to and the refusal must come from the NUL.
             std::string body = poll.substr(0, 60) + '\0' + poll.substr(60);
             std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
             // Three TCP pieces: what is drawn must not depend on where the body is cut.
             if (c.Send(head + body.substr(0, 60)) && !c.WaitForClose(1) && c.Send(body.substr(60, 1)) &&
                 !c.WaitForClose(1))
                 c.Send(body.substr(61));
         },
         kGeometry, {"failed"}, RefusedLines("a NUL byte at offset 60")},
        // The rules leave sound documents alone: a sign, leading zeros, 0 and 100, 538 in all.
        {"sound numbers", CTestHttpServer::Answer(200, PollWithOhio("republican='+048' democrat='52' votes='0017'")),
         kGeometry, drawn, kSucceeded},
    };
    for (const SServerCase& c : cases)
        RunServerCase(c);
}

// A download that passed is kept beside the local copy; one that failed leaves it as it was.
TEST_F(DataLoaderTest, SoundDownloadIsKeptAtomicallyAndFailuresKeepIt)
{
    CWatchdog watchdog(30);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    std::string local = dir.File("Votescape.xml");
    std::string kept = dir.File("Votescape-download.xml");
    // Runs one complete download that is expected to succeed and returns the loader's
    // "Votescape::CData" lines. The server is local to the lambda, so the port is free again when
    // the next server is started. A failed download would leave the wait for the completion line
    // to the watchdog.
    auto download = [&](CTestHttpServer::Handler handler) {
        CTestHttpServer server(handler, g_port);
        SEvents caseEvents;
        CTestLog& caseLog = NewLog();
        CRefPtr<IData> data;
        EXPECT_EQ(S_OK, CreateServerData(&caseEvents, geometry.c_str(), local.c_str(), data.Receive()));
        PumpUntil([&] { return caseLog.Has("OnMessage : CLOSE_HANDLE") || caseLog.Has("OnMessage : THREAD_FAILED"); });
        caseLog.WaitFor("CData: Posting Thread Complete");
        data.Reset();
        PumpPending();
        return caseLog.Lines({"Votescape::CData"});
    };
    std::vector<std::string> lines = download(CTestHttpServer::Answer(200, kPoll));
    EXPECT_EQ(std::vector<std::string>{"Votescape::CData Kept the download in " + kept}, lines);
    EXPECT_EQ(kPoll, ReadWholeFile(kept));

    // The failing download is written out here because the lambda waits for a line that appears on
    // success. It uses the same paths, so an overwritten or deleted kept file would show in the
    // comparison below.
    CTestLog& log = NewLog();
    CTestHttpServer failing(CTestHttpServer::Answer(500, "<Votescape/>"), g_port);
    SEvents failedEvents;
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&failedEvents, geometry.c_str(), local.c_str(), data.Receive()));
    PumpUntil([&] { return log.Has("OnMessage : THREAD_FAILED"); });
    data.Reset();
    PumpPending();
    EXPECT_EQ(kPoll, ReadWholeFile(kept));
    EXPECT_FALSE(log.Has("Votescape::CData Kept the download in " + kept));
    EXPECT_FALSE(std::ifstream(local).good()); // the local copy is the user's
}

// After a failed download the kept one is read, found through the wide calls in a folder whose
// name the system code page lacks; with none kept nothing is read, and one that no longer reads
// gives way.
TEST_F(DataLoaderTest, KeptDownloadIsReadAfterAFailureInAnyFolder)
{
    // The folder name is given as UTF-8 bytes and turned into UTF-16 for CreateDirectoryW, since
    // the narrow call would read it in the system code page.
    std::string folder = dir.File("\xC5\x81ukasz \xE6\x8A\x95\xE7\xA5\xA8"); // Łukasz 投票
    ASSERT_TRUE(CreateDirectoryW(Simple::WideFromUtf8(folder.c_str()).c_str(), nullptr));
    std::string local = folder + "/Votescape.xml";
    std::string kept = folder + "/Votescape-download.xml";
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;

    // No download has been kept yet, so a "file not found" result is expected and, as checked
    // below, not even a log line. An empty local path, which names no folder to look in, must give
    // the same result.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
              CreateKeptData(&events, geometry.c_str(), local.c_str(), data.Receive()));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), CreateKeptData(&events, geometry.c_str(), "", data.Receive()));
    EXPECT_TRUE(Log().Lines().empty());

    ASSERT_TRUE(Simple::WriteFileAtomically(kept, kPoll));
    ASSERT_EQ(S_OK, CreateKeptData(&events, geometry.c_str(), local.c_str(), data.Receive()));
    EXPECT_EQ(std::vector<std::string>{"HTTP Failed - Reading the last good download " + kept},
              Log().Lines({"HTTP Failed", "Failed"}));
    // The four calls are the three states and the completion, delivered through this thread's loop
    // just as after a download.
    PumpUntil([&] { return events.calls.size() == 4; });
    EXPECT_EQ("complete 3", events.calls.back());
    data.Reset();

    CTestLog& log = NewLog();
    // The kept file is now cut off in the middle of its first tag. It is still found, so the
    // "Reading" line appears, followed by the failure and E_FAIL instead of "file not found".
    ASSERT_TRUE(Simple::WriteFileAtomically(kept, "<Votescape"));
    CMessageBoxes boxes;
    EXPECT_EQ(E_FAIL, CreateKeptData(&events, geometry.c_str(), local.c_str(), data.Receive()));
    EXPECT_EQ((std::vector<std::string>{"HTTP Failed - Reading the last good download " + kept,
                                        "Failed Reading the last good download"}),
              log.Lines({"HTTP Failed", "Failed"}));
}

TEST_F(DataLoaderTest, RecordsAreReadableOnceComplete)
{
    CWatchdog watchdog(30);
    CTestHttpServer server(CTestHttpServer::Answer(200, kPoll), g_port);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&events, geometry.c_str(), data.Receive()));
    // The records are read after "complete 3" has been delivered; the getters below rely on that
    // point having been reached.
    PumpUntil([&] { return !events.calls.empty() && events.calls.back() == "complete 3"; });

    std::string text;
    data->GetDate(text);
    EXPECT_EQ("November 3", text);
    data->GetRepublicanName(text);
    EXPECT_EQ("Rep", text);
    data->GetDemocratName(text);
    EXPECT_EQ("Dem", text);
    int minor = 0, major = 0, count = 0;
    data->GetVersion(minor, major);
    EXPECT_EQ(2, minor);
    EXPECT_EQ(1, major);
    data->GetStateCount(count);
    EXPECT_EQ(3, count);

    IStateData* unused = nullptr;
    // The index is checked before the pointer: -1 and 3 lie outside the three states and give
    // E_FAIL even with a null pointer, while the valid index 0 gives E_POINTER. Looking up "iowa"
    // fails because names are compared with their case.
    EXPECT_EQ(E_FAIL, data->GetState(-1, nullptr));
    EXPECT_EQ(E_FAIL, data->GetState(3, nullptr));
    EXPECT_EQ(E_POINTER, data->GetState(0, nullptr));
    EXPECT_EQ(E_FAIL, data->FindState("iowa", &unused));
    EXPECT_EQ(E_POINTER, data->FindState("Iowa", nullptr));

    CRefPtr<IStateData> iowa;
    ASSERT_EQ(S_OK, data->FindState("Iowa", iowa.Receive()));
    CRefPtr<IStateData> second;
    ASSERT_EQ(S_OK, data->GetState(1, second.Receive()));
    // Lookup by name and by index must hand out the same object, not two copies of the record.
    EXPECT_EQ(iowa.Get(), second.Get());
    iowa->GetPointCount(count);
    EXPECT_EQ(3, count);
    iowa->GetVotes(count);
    EXPECT_EQ(6, count);

    // The records outlive the loader for as long as someone holds them.
    PumpUntil([&] { return Log().Has("OnMessage : CLOSE_HANDLE"); });
    data.Reset();
    PumpPending();
    iowa->GetTriangleCount(count);
    EXPECT_EQ(1, count);
}

TEST_F(DataLoaderTest, NullEventsFailBeforeAnythingIsRead)
{
    CTempDir files;
    std::string poll = files.Write("Votescape.xml", kPoll);
    // A recognisable non-null value shows whether a failing call writes to the output. It is
    // compared and never used as an IData, so it must not be released or called through.
    IData* data = reinterpret_cast<IData*>(&events); // must stay untouched
    EXPECT_EQ(E_FAIL, CreateServerData(nullptr, poll.c_str(), &data));
    EXPECT_EQ(E_FAIL, CreateFileData(nullptr, poll.c_str(), poll.c_str(), &data));
    EXPECT_EQ(reinterpret_cast<IData*>(&events), data);
    EXPECT_TRUE(Log().Lines({"Votescape::CData", "CData"}).empty());
    PumpPending();
}

// Releasing the loader in the middle of a download, as closing the saver does.
TEST_F(DataLoaderTest, ReleaseDuringDownloadCancelsAtOnceAndLogsNothingMore)
{
    CWatchdog watchdog(20);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    struct SCase
    {
        const char* what;
        bool closeLogFirst; // the saver's order: the log gate closes before the root goes
        CTestHttpServer::Handler handler;
    } cases[] = {
        {"waiting for headers", true, [](Connection&, const std::string&) {}},
        {"waiting for headers, log open", false, [](Connection&, const std::string&) {}},
        {"reading the body", false,
         [](Connection& c, const std::string&) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<Votescape");
         }},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::mutex lock;
        std::condition_variable changed;
        // These flags are shared with the server's handler and guarded by lock. They are declared
        // before the server, so the server is destroyed first and its handler does not outlive
        // them.
        bool requested = false, handlerDone = false, closedByClient = false;
        CTestHttpServer server(
            [&](Connection& connection, const std::string& request) {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    requested = true;
                }
                changed.notify_all();
                c.handler(connection, request);
                // The result tells whether the client closed or the 15 seconds ran out. It is
                // stored together with handlerDone under the lock, so the test reads the two
                // consistently.
                bool closed = connection.WaitForClose(15);
                std::lock_guard<std::mutex> guard(lock);
                closedByClient = closed;
                handlerDone = true;
                changed.notify_all();
            },
            g_port);
        CTestLog* log = &NewLog();
        SEvents caseEvents;
        CRefPtr<IData> data;
        ASSERT_EQ(S_OK, CreateServerData(&caseEvents, geometry.c_str(), data.Receive()));
        {
            std::unique_lock<std::mutex> guard(lock);
            // Releasing the loader before the request has reached the server would not test a
            // download in progress.
            changed.wait(guard, [&] { return requested; });
        }
        if (c.closeLogFirst)
        {
            CloseLog(); // and its sink is deleted, as the map's goes with the engine root
            log = nullptr;
        }
        // The count is taken just before the release, and an equal count at the end proves that
        // the worker logged nothing afterwards. With the log already closed there is nothing to
        // count.
        size_t linesBefore = log ? log->Lines().size() : 0;
        data.Reset(); // the worker is not waited for
        {
            // The transfer is cancelled: the client closes its end long before the server
            // would give up (15 s).
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return handlerDone; });
            EXPECT_TRUE(closedByClient);
        }
        // Give the worker time to run to its end; it must neither log nor post.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PumpPending();
        EXPECT_TRUE(caseEvents.calls.empty());
        if (log)
        {
            EXPECT_EQ(linesBefore, log->Lines().size());
        }
    }
    NewLog();
}

// --- File mode ------------------------------------------------------------------------------

TEST_F(DataLoaderTest, FileModeReadsBothFilesAndDeliversAfterReturning)
{
    CWatchdog watchdog(20);
    std::string poll = dir.Write("Votescape.xml", kPoll);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateFileData(&events, geometry.c_str(), poll.c_str(), data.Receive()));
    EXPECT_TRUE(events.calls.empty()); // posted, not yet delivered
    // The poll is read before the geometry, and both "Reading File" lines are there as soon as the
    // call returns, since file mode does its reading inside the call.
    EXPECT_EQ((std::vector<std::string>{"Votescape::CData Reading File " + poll,
                                        "Votescape::CData Reading File " + geometry}),
              Log().Lines({"Votescape::CData"}));
    PumpUntil([&] { return events.calls.size() == 4; });
    EXPECT_EQ((std::vector<std::string>{"ready Iowa", "ready Ohio", "ready Utah", "complete 3"}), events.calls);
    EXPECT_EQ((std::vector<std::string>{"OnMessage : STATE_READY", "OnMessage : STATE_READY",
                                        "OnMessage : STATE_READY", "OnMessage : STATES_COMPLETE"}),
              Log().Lines({"OnMessage"}));
    data.Reset();
    PumpPending();
}

TEST_F(DataLoaderTest, FileModeFailuresWithdrawEverythingPosted)
{
    std::string poll = dir.Write("Votescape.xml", kPoll);
    // The minor attribute is left out, and the case below expects both the code 04 in the log and
    // the attribute's name in the box.
    std::string noMinor = dir.Write("NoMinor.xml", "<Votescape date='d' republican='r' democrat='d' major='1'/>");
    // 600 votes for one state exceed the limit of 538, so the poll is refused by itself. The
    // expected lines contain no read of the geometry, which shows that the poll is checked first.
    std::string refused = dir.Write("Refused.xml", "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'>"
                                                   "<s name='Ohio' votes='600'/></Votescape>");
    // A file that cannot be opened gets no "Reading File" line, so the missing poll leaves just
    // the exception line. A refused poll returns ERROR_INVALID_DATA, whereas the state missing
    // from it, found while reading the geometry, returns E_FAIL.
    const struct
    {
        const char* what;
        std::string poll;
        std::string geometry; // empty: missing
        HRESULT result;
        std::vector<std::string> lines; // the loader's own lines
        const char* boxText;            // what the box names besides its plain sentence; null: no box
    } cases[] = {
        {"geometry file missing", poll, "", E_FAIL,
         {"Votescape::CData Reading File " + poll, "Votescape::CData An exception has occured : 02"}, "missing.xml"},
        {"poll file missing", dir.File("nothing.xml"), kGeometry, E_FAIL,
         {"Votescape::CData An exception has occured : 02"}, "nothing.xml"},
        {"poll lacks an attribute", noMinor, kGeometry, E_FAIL,
         {"Votescape::CData Reading File " + noMinor, "Votescape::CData An exception has occured : 04"}, "minor"},
        {"geometry names a state the poll lacks", poll, kGeometryWithStranger, E_FAIL,
         {"Votescape::CData Reading File " + poll, "Votescape::CData Reading File " + dir.File("geometry.xml"),
          "Votescape::CData Poll document refused: it lacks Texas, a state of the map"},
         nullptr},
        {"poll refused", refused, kGeometry, HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
         {"Votescape::CData Reading File " + refused, "Votescape::CData Poll document refused: Ohio has 600 electoral votes"},
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestLog& caseLog = NewLog();
        SEvents caseEvents;
        std::string geometry = c.geometry.empty() ? dir.File("missing.xml") : dir.Write("geometry.xml", c.geometry);
        // A raw pointer starting at null makes it possible to check that a failed call hands out
        // no loader.
        IData* data = nullptr;
        CMessageBoxes boxes;
        EXPECT_EQ(c.result, CreateFileData(&caseEvents, geometry.c_str(), c.poll.c_str(), &data));
        std::string boxesText = boxes.Text();
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(c.lines, caseLog.Lines({"Votescape::CData", "CData"}));
        if (c.boxText)
        {
            // The box speaks plainly (the log keeps the code): it names the file and what to do.
            EXPECT_NE(std::string::npos, boxesText.find("Votescape could not")) << boxesText;
            EXPECT_NE(std::string::npos, boxesText.find("fresh copy")) << boxesText;
            EXPECT_NE(std::string::npos, boxesText.find(c.boxText)) << boxesText;
        }
        else
        {
            EXPECT_EQ(std::string::npos, boxesText.find("exception")) << boxesText;
        }
        // In the Texas case Iowa precedes the failure, so its notification may already have been
        // posted. Pumping here would deliver it if the loader had not withdrawn it.
        PumpPending();
        EXPECT_TRUE(caseEvents.calls.empty());
    }
}

TEST_F(DataLoaderTest, FileModeLoaderReleasedBeforeDeliveryDeliversNothing)
{
    std::string poll = dir.Write("Votescape.xml", kPoll);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateFileData(&events, geometry.c_str(), poll.c_str(), data.Receive()));
    // The call above has posted its messages but the loop has not run, so this release falls
    // between posting and delivery. Neither a callback nor an "OnMessage" line may follow when the
    // queue is pumped.
    data.Reset(); // the withdrawn STATE_READY names are freed (the sanitizer build checks)
    PumpPending();
    EXPECT_TRUE(events.calls.empty());
    EXPECT_TRUE(Log().Lines({"OnMessage"}).empty());
}

} // namespace
