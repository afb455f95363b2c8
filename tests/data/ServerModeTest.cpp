// The loader in server mode, on a real message loop of the platform, against a real HTTP
// server on 127.0.0.1: each outcome of a download as the map sees it and as the log tells it,
// the refusal rules, the records once complete, and a release in the middle of a download.
#include "LoaderFixture.h"

#include "simple/RefPtr.h"

#include "tests/support/HttpServer.h"
#include "tests/support/Platform.h"
#include "tests/support/Watchdog.h"

#include <chrono>
#include <thread>

using support::CTestHttpServer;
using support::CWatchdog;
using support::NotCheckedUnderWine;
using Connection = CTestHttpServer::CConnection;
using Simple::CRefPtr;

// One row of a case table: what the server does, and the calls and log lines that must follow. It
// stands outside the unnamed namespace because RunServerCase, a member of the fixture class, takes
// it as a parameter. Neither calls nor workerLines may be empty, since RunServerCase reads the
// last entry of both.
struct SServerCase
{
    const char* what;
    CTestHttpServer::Handler handler; // null: nothing listens
    const char* geometry;             // null: no geometry file
    // The calls expected on the events object, in order. The last one also decides whether a
    // CLOSE_HANDLE message is expected, which is the case unless it is "failed".
    std::vector<std::string> calls;
    // The complete log output expected from the sources CData and Votescape::CData, in order. The
    // last line doubles as the sign that the worker has finished logging.
    std::vector<std::string> workerLines;
    const char* wineDiffers = nullptr; // why the case is not checked under Wine
};

namespace
{

// Sends the bytes exactly as given, so a case can announce a Content-Length that its body does not
// keep. The lambda holds its own copy because it runs after the argument is gone.
CTestHttpServer::Handler Raw(const std::string& bytes)
{
    return [bytes](Connection& connection, const std::string&) { connection.Send(bytes); };
}

const std::vector<std::string> kSucceeded = {"CData: Posting Thread Complete", "CData: Completed thread finished"};
// A request that could not be sent, with the reason WinINet gave.
std::vector<std::string> NotSentLines(const std::string& reason)
{
    return {"CData: HttpSendRequest Failed: " + reason, "CData: Posting Thread Failed", "CData: Failed Thread Finished"};
}
// A document of the download that could not be read: the exception's code and what it means.
std::vector<std::string> ExceptionLines(const char* code, const std::string& meaning)
{
    // Compared with the log character by character, so the wording and spelling here must stay the
    // same as the loader's.
    return {std::string("Votescape::CData (HTTP) An exception has occured : ") + code + ": " + meaning,
            "CData: Posting Thread Failed", "CData: Failed Thread Finished"};
}
// A refusal is logged first and then takes the same two closing lines as any other failed
// download.
std::vector<std::string> RefusedLines(const std::string& reason)
{
    return {"Votescape::CData Poll document refused: " + reason, "CData: Posting Thread Failed",
            "CData: Failed Thread Finished"};
}
// The limit on the download as a whole. The trickling cases need it: a server that sends something
// every second never exceeds the time-out of a single step.
const char kDeadlineLine[] = "CData: Download not finished within 3000 ms, abandoned";

// Sends head, then piece once a second (inside each step's 2000 ms time-out) until the client
// goes.
CTestHttpServer::Handler Trickle(const std::string& head, const std::string& piece)
{
    // Head and piece are captured by value, since the handler runs on after Trickle has returned.
    return [head, piece](Connection& c, const std::string&) {
        if (!c.Send(head))
            return;
        // All the work is in the condition: WaitForClose(1) is both the one-second pause and the
        // check that the client has gone. With the deadline at 3000 ms the loop normally ends
        // after a few rounds; 60 only bounds it if the client stays.
        for (int i = 0; i < 60 && !c.WaitForClose(1) && c.Send(piece); ++i)
        {
        }
    };
}

} // namespace

// Runs one case from start to release: starts the server, creates the loader, pumps messages until
// the download has ended, then compares the calls, the worker's lines, the delivered messages and
// the requests. A failed ASSERT leaves only this function, so the caller's loop still goes on to
// the next case.
void DataLoaderTest::RunServerCase(const SServerCase& c)
{
    SCOPED_TRACE(c.what);
    if (NotCheckedUnderWine(c.what, c.wineDiffers))
        return;
    // Constructed before the server and the loader, hence destroyed after them, so that it also
    // covers their shutdown.
    CWatchdog watchdog(30);
    // Declared before data because the loader is given its address; it must still exist when the
    // loader is released.
    SEvents caseEvents;
    CTestLog& caseLog = NewLog();
    // Stays null for a case without a handler. Nothing then listens on g_port, which is what makes
    // the connection be refused.
    std::unique_ptr<CTestHttpServer> server;
    if (c.handler)
        server = std::make_unique<CTestHttpServer>(c.handler, g_port);
    // For a case without geometry this is only a path in the temporary directory; no file is
    // written there.
    std::string geometry = c.geometry ? dir.Write("VotescapePoint.xml", c.geometry) : dir.File("none.xml");

    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&caseEvents, geometry.c_str(), data.Receive()));
    // The messages are delivered through this thread's message loop, so it has to pump rather than
    // block. CLOSE_HANDLE is the last message of a success, THREAD_FAILED that of a failure.
    PumpUntil([&] { return caseLog.Has("OnMessage : CLOSE_HANDLE") || caseLog.Has("OnMessage : THREAD_FAILED"); });
    // The worker writes its last line on its own thread, possibly after its last message has been
    // handled here. Without this wait the comparison of workerLines could run too early.
    caseLog.WaitFor(c.workerLines.back());

    EXPECT_EQ(c.calls, caseEvents.calls);
    EXPECT_EQ(c.workerLines, caseLog.Lines({"CData", "Votescape::CData"}));
    std::vector<std::string> deliveries;
    // Derives the expected message log from the calls, one message for each. For "ready Iowa",
    // "ready Ohio", "ready Utah", "complete 3" that gives three STATE_READY and one
    // STATES_COMPLETE, to which the success branch below adds CLOSE_HANDLE.
    for (const std::string& call : c.calls)
        deliveries.push_back(call == "failed" ? "OnMessage : THREAD_FAILED"
                                              : call.rfind("ready", 0) == 0 ? "OnMessage : STATE_READY"
                                                                            : "OnMessage : STATES_COMPLETE");
    // A failed download ends with THREAD_FAILED itself and delivers no CLOSE_HANDLE.
    if (c.calls.back() != "failed")
        deliveries.push_back("OnMessage : CLOSE_HANDLE");
    EXPECT_EQ(deliveries, caseLog.Lines({"OnMessage"}));
    if (server)
    {
        // There can be more than one request: the redirect case asks for the first address and
        // then for the moved one.
        for (const std::string& request : server->Requests())
        {
            EXPECT_TRUE(request.rfind("GET /Votescape.xml HTTP/1.1\r\n", 0) == 0 ||
                        request.rfind("GET /moved/Votescape.xml HTTP/1.1\r\n", 0) == 0)
                << request;
            // The line break in front makes sure the header starts a line and is not the tail of
            // another one.
            EXPECT_NE(std::string::npos, request.find("\r\nUser-Agent: Votescape\r\n")) << request;
        }
    }
    // The loader goes first, then whatever is still queued is handled while caseEvents exists, so
    // that nothing is carried over into the next case.
    data.Reset();
    PumpPending();
}

TEST_F(DataLoaderTest, ServerModeReportsEachOutcomeOnTheCreatingThread)
{
    // A std::string, so that cases can cut it and insert NUL bytes. Expected offsets and lengths
    // are computed from its size and follow if kPoll changes.
    const std::string poll = kPoll;
    // Has no Content-Length, so the client cannot tell from the headers how long the body is and
    // must apply its own size limit.
    const std::string endless = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<Votescape>";
    // A failure need not come before the first state: with a stranger in the geometry, Iowa is
    // reported ready before the download fails. The other failing rows expect "failed" as their
    // only call.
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
             std::string text;
             // Stops at the first length of 4194304 or more: 1398102 tags of 3 bytes, 4194306
             // bytes. That is under the loader's limit of 8388608 bytes, so the nesting is what
             // fails and not the size.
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
             // The same handler serves both requests and tells them apart by path; anything but
             // the moved address gets the redirect.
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
             std::string filler(64 * 1024, ' ');
             // The loader's limit of 8388608 bytes equals 128 fillers, and with the opening tag
             // the body passes it during the 128th. Send is then expected to fail once the client
             // has gone, long before 1024 rounds.
             if (c.Send(endless))
                 for (int i = 0; i < 1024 && c.Send(filler); ++i) // 64 MB at most, then give up
                 {
                 }
         },
         kGeometry, {"failed"},
         {"CData: Response larger than 8388608 bytes, download abandoned", "CData: Posting Thread Failed",
          "CData: Failed Thread Finished"}},
    };
    // One after another, since the cases share the port g_port; each server is destroyed when its
    // RunServerCase returns.
    for (const SServerCase& c : cases)
        RunServerCase(c);
}

// A poll document of the fixture's three states with the given attributes for Ohio.
namespace
{

// Only Ohio varies, so a refusal can be traced to the attributes passed in. They are inserted as
// they are and must be well-formed, in quotes. Iowa and Utah hold 6 votes each and break no rule:
// with 17 for Ohio the sum is 29.
std::string PollWithOhio(const std::string& ohio)
{
    return "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'>"
           "<s name='Iowa' republican='51' democrat='45' votes='6'/><s name='Ohio' " +
           ohio + "/><s name='Utah' votes='6'/></Votescape>";
}

} // namespace

// Each download would otherwise have drawn a wrong picture or taken a failure for success.
TEST_F(DataLoaderTest, UnsoundDownloadsAreRefusedWithTheirReason)
{
    const std::string poll = kPoll;
    const std::vector<std::string> drawn = {"ready Iowa", "ready Ohio", "ready Utah", "complete 3"};
    // Each refused row expects "failed" alone, so these rules must act before any state is
    // reported. In the first row both percentages are fractions and the democrat one is named,
    // which fixes the order of the checks. "Sound numbers" adds up to exactly 100 (48 and 52), the
    // highest sum allowed.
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
             // The NUL becomes byte 60 of the body and pushes the rest back by one. The pieces are
             // bytes 0 to 59, byte 60 alone, and everything from 61 on.
             std::string body = poll.substr(0, 60) + '\0' + poll.substr(60);
             // Takes the length of the body with the NUL in it, so the count is right and only the
             // NUL can cause the refusal. The two one-second pauses between the pieces stay within
             // the 3000 ms deadline.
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

TEST_F(DataLoaderTest, RecordsAreReadableOnceComplete)
{
    CWatchdog watchdog(30);
    CTestHttpServer server(CTestHttpServer::Answer(200, kPoll), g_port);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&events, geometry.c_str(), data.Receive()));
    // Waits for the completion call and not for CLOSE_HANDLE: the records have to be readable from
    // this call on.
    PumpUntil([&] { return !events.calls.empty() && events.calls.back() == "complete 3"; });

    std::string text;
    data->GetDate(text);
    EXPECT_EQ("November 3", text);
    data->GetRepublicanName(text);
    EXPECT_EQ("Rep", text);
    data->GetDemocratName(text);
    EXPECT_EQ("Dem", text);
    int minor = 0, major = 0, count = 0;
    // The minor version comes first in the parameter list.
    data->GetVersion(minor, major);
    EXPECT_EQ(2, minor);
    EXPECT_EQ(1, major);
    data->GetStateCount(count);
    EXPECT_EQ(3, count);

    IStateData* unused = nullptr;
    // The index is checked before the pointer: -1 and 3 lie outside 0 to 2 and give E_FAIL even
    // with a null pointer, while the valid index 0 gets as far as E_POINTER.
    EXPECT_EQ(E_FAIL, data->GetState(-1, nullptr));
    EXPECT_EQ(E_FAIL, data->GetState(3, nullptr));
    EXPECT_EQ(E_POINTER, data->GetState(0, nullptr));
    // Names are matched with their case, so "iowa" does not find Iowa.
    EXPECT_EQ(E_FAIL, data->FindState("iowa", &unused));
    EXPECT_EQ(E_POINTER, data->FindState("Iowa", nullptr));

    CRefPtr<IStateData> iowa;
    ASSERT_EQ(S_OK, data->FindState("Iowa", iowa.Receive()));
    CRefPtr<IStateData> second;
    ASSERT_EQ(S_OK, data->GetState(1, second.Receive()));
    // Both ways of asking hand out the same object, not copies of it.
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
    // A real, readable document, so that the failures below cannot come from a missing file.
    std::string poll = files.Write("Votescape.xml", kPoll);
    // Serves only as a recognisable non-null value and is never dereferenced. It shows that a
    // failing call does not write to the out parameter, not even null.
    IData* data = reinterpret_cast<IData*>(&events); // must stay untouched
    EXPECT_EQ(E_FAIL, CreateServerData(nullptr, poll.c_str(), &data));
    EXPECT_EQ(E_FAIL, CreateFileData(nullptr, poll.c_str(), poll.c_str(), &data));
    EXPECT_EQ(reinterpret_cast<IData*>(&events), data);
    // With no line from the loader's two sources, no download or reading was started.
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
        // Shared by the server's handler and the test thread, guarded by lock. They are declared
        // before the server, so they outlive the handler that refers to them.
        std::mutex lock;
        std::condition_variable changed;
        bool requested = false, handlerDone = false, closedByClient = false;
        CTestHttpServer server(
            [&](Connection& connection, const std::string& request) {
                {
                    // Held only while the flag is set. The case's handler and the long wait for
                    // the close run without the lock, as the test thread needs it to see that the
                    // request has arrived.
                    std::lock_guard<std::mutex> guard(lock);
                    requested = true;
                }
                changed.notify_all();
                c.handler(connection, request);
                // Returns false if the client is still connected after 15 s. The handler then
                // finishes all the same, and the test fails on closedByClient instead of waiting
                // for ever.
                bool closed = connection.WaitForClose(15);
                std::lock_guard<std::mutex> guard(lock);
                closedByClient = closed;
                handlerDone = true;
                changed.notify_all();
            },
            g_port);
        // A pointer and not a reference, because the log may be deleted halfway through the case
        // and is then marked as gone with null.
        CTestLog* log = &NewLog();
        SEvents caseEvents;
        CRefPtr<IData> data;
        ASSERT_EQ(S_OK, CreateServerData(&caseEvents, geometry.c_str(), data.Receive()));
        {
            // Releases the loader only once its request has reached the server; otherwise the
            // release could come before there is a transfer to cancel.
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return requested; });
        }
        if (c.closeLogFirst)
        {
            CloseLog(); // and its sink is deleted, as the map's goes with the engine root
            log = nullptr;
        }
        // Lines written before the release are allowed. Only the number of lines after it is
        // compared, and not at all when the log has been closed.
        size_t linesBefore = log ? log->Lines().size() : 0;
        data.Reset(); // the worker is not waited for
        {
            // The transfer is cancelled: the client closes its end long before the server
            // would give up (15 s).
            std::unique_lock<std::mutex> guard(lock);
            // Waits for the handler to finish, not for the close itself, so that it ends in either
            // outcome.
            changed.wait(guard, [&] { return handlerDone; });
            EXPECT_TRUE(closedByClient);
        }
        // Give the worker time to run to its end; it must neither log nor post.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Delivers anything the worker may have posted despite the release; without this the check
        // for no calls would prove nothing.
        PumpPending();
        EXPECT_TRUE(caseEvents.calls.empty());
        if (log)
        {
            EXPECT_EQ(linesBefore, log->Lines().size());
        }
    }
    // Leaves an open log behind whichever case ran last; one with closeLogFirst ends with the log
    // closed.
    NewLog();
}
