// The WinINet stand-in against a real server on 127.0.0.1.
#include "platform/win32.h"

#include "tests/support/HttpServer.h"
#include "tests/support/Platform.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace
{

using support::CTestHttpServer;
using support::CWatchdog;
using support::NotCheckedUnderWine;
using support::RefusingPort;
using support::RunningUnderWine;
using Connection = CTestHttpServer::CConnection;

// One GET through the handle tree, as the loader makes it.
struct SClient
{
    // Builds root, connection and request in that order, each made from the one before. No traffic
    // happens until Send, so a client can be built on a port that refuses connections. Tests that
    // need other request flags close this request and open another on the same connection.
    explicit SClient(unsigned short port, DWORD receiveTimeout = 2000)
    {
        internet = InternetOpenA("Votescape", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        SetTimeouts(internet, receiveTimeout);
        connect = InternetConnectA(internet, "127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        request = HttpOpenRequestA(connect, "GET", "/Votescape.xml", nullptr, nullptr, nullptr, 0, 0);
        // Set on the root they apply to the requests under it; Wine's WinINet does not pass
        // them down.
        if (RunningUnderWine())
            SetTimeouts(request, receiveTimeout);
    }
    static void SetTimeouts(HINTERNET handle, DWORD receiveTimeout)
    {
        // Milliseconds. Connecting and sending share this fixed limit; the receive limit is the
        // one the tests vary.
        DWORD connectTimeout = 2000;
        InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout, sizeof connectTimeout);
        InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout, sizeof receiveTimeout);
        InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &connectTimeout, sizeof connectTimeout);
    }
    // Closes children before their parents. A test that closes a handle itself must set the member
    // to null or put a new handle in it, otherwise it is closed a second time here.
    ~SClient()
    {
        if (request)
            InternetCloseHandle(request);
        if (connect)
            InternetCloseHandle(connect);
        if (internet)
            InternetCloseHandle(internet);
    }

    // Sends; on failure error holds the last error.
    bool Send()
    {
        BOOL sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
        // The last error is taken straight after the call, before another API call can replace it.
        // Success resets it to 0, which the tables use as "no error".
        error = sent ? 0 : GetLastError();
        return sent;
    }

    // Reads the body as the loader does, until a query or read fails or reports 0.
    bool ReadBody()
    {
        for (;;)
        {
            DWORD available = 0;
            // Blocks until bytes have arrived, the body has ended or the transfer has failed.
            // Success with 0 bytes is the end of the body, so a body that breaks off must show up
            // as a failure here or in the read.
            if (!InternetQueryDataAvailable(request, &available, 0, 0))
            {
                error = GetLastError();
                return false;
            }
            if (available == 0)
                return true;
            std::string piece(available, '\0');
            DWORD read = 0;
            if (!InternetReadFile(request, piece.data(), available, &read))
            {
                error = GetLastError();
                return false;
            }
            // The number reported as available is a promise: one read of that size must return
            // that many bytes.
            EXPECT_EQ(available, read);
            // Pieces read before a failure stay in body, which lets a test check both the error
            // and how far the transfer got, such as "half" out of a promised 100 bytes.
            body.append(piece, 0, read);
        }
    }

    HINTERNET internet = nullptr;
    HINTERNET connect = nullptr;
    HINTERNET request = nullptr;
    DWORD error = 0;
    std::string body;
};

TEST(InetTest, GetSendsAgentAndPathAndStreamsTheBodyWhateverTheStatus)
{
    CWatchdog watchdog(20);
    std::string body(300000, 'x'); // several times the stand-in's buffer
    // A changing letter at every 1000th byte, 'a' at 0, 'b' at 1000 and 'a' again at 26000, so
    // that a lost, repeated or swapped piece changes the text and not just its length.
    for (size_t i = 0; i < body.size(); i += 1000)
        body[i] = (char)('a' + (i / 1000) % 26);
    // An HTTP error status is not a failed send: 500 goes through the same checks as 200, and its
    // body is read in full.
    for (int status : {200, 500})
    {
        CTestHttpServer server(CTestHttpServer::Answer(status, body));
        SClient client(server.Port());
        ASSERT_TRUE(client.Send()) << client.error;
        // Wine's InternetSetFilePointer fails on a request whose response is not cached.
        if (!RunningUnderWine())
        {
            // Going back to the start is accepted while nothing has been read yet;
            // ReadFileFillsTheCallersBufferAcrossPieces shows the refusal afterwards.
            EXPECT_EQ(0u, InternetSetFilePointer(client.request, 0, nullptr, FILE_BEGIN, 0));
        }
        ASSERT_TRUE(client.ReadBody()) << client.error;
        EXPECT_EQ(body, client.body) << status;
        // Starts at 1 so that the 0 checked below must have been written by the call. Reading past
        // the end succeeds with no bytes, and goes on doing so after ReadBody has seen the end.
        DWORD read = 1;
        char byte;
        EXPECT_TRUE(InternetReadFile(client.request, &byte, 1, &read));
        EXPECT_EQ(0u, read);

        std::vector<std::string> requests = server.Requests();
        // Exactly one request, so the 500 was not retried behind the caller's back.
        ASSERT_EQ(1u, requests.size());
        // Position 0 means the request begins with this line, not merely that it contains it.
        EXPECT_EQ(0u, requests[0].find("GET /Votescape.xml HTTP/1.1\r\n")) << requests[0];
        EXPECT_NE(std::string::npos, requests[0].find("\r\nUser-Agent: Votescape\r\n")) << requests[0];
        EXPECT_NE(std::string::npos, requests[0].find("\r\nHost: 127.0.0.1:")) << requests[0];
    }
}

TEST(InetTest, ReadFileFillsTheCallersBufferAcrossPieces)
{
    CWatchdog watchdog(20);
    CTestHttpServer server([](Connection& connection, const std::string&) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234");
        // The pause makes the two halves arrive separately. A read that returned what was there at
        // first would give "01234" and fail the test.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        connection.Send("56789");
    });
    SClient client(server.Port());
    ASSERT_TRUE(client.Send());
    char buffer[16] = {};
    DWORD read = 0;
    // One call has to wait for both halves. The buffer has room for 16 bytes, so the read stops at
    // the end of the 10-byte body and not because the buffer is full.
    ASSERT_TRUE(InternetReadFile(client.request, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string("0123456789"), std::string(buffer, read));
    // (DWORD)-1 is the failure value of InternetSetFilePointer: once body bytes have been handed
    // out, the position cannot go back to 0.
    EXPECT_EQ((DWORD)-1, InternetSetFilePointer(client.request, 0, nullptr, FILE_BEGIN, 0));
}

TEST(InetTest, TransferFailuresAndTheirErrors)
{
    CWatchdog watchdog(30);
    struct SCase
    {
        const char* what;
        CTestHttpServer::Handler handler;
        // Also decides which call is expected to fail: false means the send itself, true means the
        // send succeeds and ReadBody fails.
        bool sent;          // HttpSendRequestA succeeds
        DWORD error;        // the error of the failing call
        std::string body;   // what was read before the failure
        const char* wineDiffers;
    } cases[] = {
        {"silent after accepting", [](Connection& c, const std::string&) { c.WaitForClose(20); }, false,
         ERROR_INTERNET_TIMEOUT, "", "Wine fails with ERROR_INTERNET_CONNECTION_ABORTED"},
        {"closes without a word", [](Connection&, const std::string&) {}, false, ERROR_HTTP_INVALID_SERVER_RESPONSE,
         "", "Wine takes an answer without a status line for HTTP/0.9, its bytes (none) the body"},
        {"no status line", [](Connection& c, const std::string&) { c.Send("<html>nonsense</html>\n"); }, false,
         ERROR_HTTP_INVALID_SERVER_RESPONSE, "",
         "Wine takes an answer without a status line for HTTP/0.9, its bytes the body"},
        {"silent in the middle of the body",
         [](Connection& c, const std::string&) {
             // Promises 100 bytes and sends 4, then keeps the connection open. The client cannot
             // tell this from a slow server, so the receive time-out has to end it, unlike the
             // cut-short case, where the close does.
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
             c.WaitForClose(20);
         },
         true, ERROR_INTERNET_TIMEOUT, "half", "Wine fails with the socket's WSAETIMEDOUT (10060)"},
        {"body cut short",
         [](Connection& c, const std::string&) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"); },
         true, ERROR_INTERNET_CONNECTION_ABORTED, "short", "Wine ends the body at the close without an error"},
    };
    for (SCase& c : cases)
    {
        if (NotCheckedUnderWine(c.what, c.wineDiffers))
            continue;
        CTestHttpServer server(c.handler);
        // A receive limit of 300 ms keeps the silent cases short; their servers hold the
        // connection open until the client gives up.
        SClient client(server.Port(), 300);
        bool sent = client.Send();
        EXPECT_EQ(c.sent, sent) << c.what;
        if (sent)
        {
            EXPECT_FALSE(client.ReadBody()) << c.what;
        }
        // client.error is set by whichever call failed, so the same check serves rows that fail in
        // the send and rows that fail in the body.
        EXPECT_EQ(c.error, client.error) << c.what;
        EXPECT_EQ(c.body, client.body) << c.what;
    }

    // A port that refuses is reported as a failure to connect, distinct from the time-out of a
    // server that accepts and then says nothing.
    SClient refused(RefusingPort());
    EXPECT_FALSE(refused.Send());
    EXPECT_EQ((DWORD)ERROR_INTERNET_CANNOT_CONNECT, refused.error);
}

// A server whose /hop/N answers with a redirect to /hop/N+1 (the status and the form of the
// Location varying) until N reaches the last, which answers 200 with the path as body.
CTestHttpServer::Handler Hops(int last, const std::string& finalLocation = std::string())
{
    return [last, finalLocation](Connection& c, const std::string& request) {
        size_t path = request.find(' ') + 1;
        // Cuts out the text between the first two spaces: "GET /hop/2 HTTP/1.1" gives "/hop/2".
        std::string target = request.substr(path, request.find(' ', path) - path);
        // The 5 skips "/hop/", so "/hop/2" is hop 2. Other paths count as hop 0, which is how the
        // first request for /Votescape.xml enters the chain.
        int hop = target.rfind("/hop/", 0) == 0 ? std::atoi(target.c_str() + 5) : 0;
        // Without a final location, last is the number of redirects: with 1, /Votescape.xml leads
        // to /hop/1, which answers 200. With a final location the last hop redirects as well,
        // making last + 1 redirects.
        if (hop >= last && finalLocation.empty())
        {
            c.Send(CTestHttpServer::Response(200, target));
            return;
        }
        // Hop 0 answers 301 and hop 4 answers 308, so a chain of five uses each status once; a
        // sixth redirect starts again at 301.
        static const int statuses[] = {301, 302, 303, 307, 308};
        std::string next = hop >= last ? finalLocation : "/hop/" + std::to_string(hop + 1);
        // The redirect has a 9-byte body of its own, "redirect!", which a caller sees when
        // redirects are switched off.
        c.Send("HTTP/1.1 " + std::to_string(statuses[hop % 5]) + " Moved\r\nLocation: " + next +
               "\r\nContent-Length: 9\r\n\r\nredirect!");
    };
}

TEST(InetTest, RedirectsAreFollowedOverHttpAtMostFiveInARow)
{
    CWatchdog watchdog(30);
    struct SCase
    {
        const char* what;
        int last;                  // hops before the document
        std::string finalLocation; // non-empty: the last hop redirects there instead
        DWORD flags;
        bool sent;
        DWORD error;
        std::string body;
        // Stays null in rows that leave it out, those where no difference under Wine is noted.
        const char* wineDiffers = nullptr;
    } cases[] = {
        {"no redirect", 0, "", 0, true, 0, "/Votescape.xml"},
        {"one redirect", 1, "", 0, true, 0, "/hop/1"},
        {"five redirects, each status", 5, "", 0, true, 0, "/hop/5", "Wine does not follow 308"},
        {"six redirects", 6, "", 0, false, ERROR_HTTP_REDIRECT_FAILED, "", "Wine does not follow 308"},
        {"to another scheme", 1, "https://127.0.0.1:1/x", 0, false, ERROR_HTTP_REDIRECT_FAILED, "",
         "Wine follows a redirect to HTTPS"},
        {"to a file", 1, "file:///etc/passwd", 0, false, ERROR_HTTP_REDIRECT_FAILED, "",
         "Wine answers with the redirect itself"},
        {"not followed when asked not to", 1, "", INTERNET_FLAG_NO_AUTO_REDIRECT, true, 0, "redirect!"},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (NotCheckedUnderWine(c.what, c.wineDiffers))
            continue;
        CTestHttpServer server(Hops(c.last, c.finalLocation));
        SClient client(server.Port());
        // The constructor's request was opened with flags 0, and the flags are fixed when a
        // request is opened, so it is replaced by one that carries the row's flags.
        InternetCloseHandle(client.request);
        client.request = HttpOpenRequestA(client.connect, "GET", "/Votescape.xml", nullptr, nullptr, nullptr, c.flags, 0);
        // A chain that is too long or leads to a refused scheme fails in the send, not in the
        // read, so those rows expect an empty body.
        EXPECT_EQ(c.sent, client.Send());
        EXPECT_EQ(c.error, client.error);
        if (c.sent)
        {
            EXPECT_TRUE(client.ReadBody()) << client.error;
        }
        // The final answer's body is its own path, so this shows where the chain ended: "/hop/5"
        // after five redirects.
        EXPECT_EQ(c.body, client.body);
    }

    // An absolute address naming another port of this machine.
    CTestHttpServer target(CTestHttpServer::Answer(200, "moved here"));
    // With last 0 the very first request is already at the last hop, so the answer to
    // /Votescape.xml is a 301 to the other server.
    CTestHttpServer server(Hops(0, "http://127.0.0.1:" + std::to_string(target.Port()) + "/new"));
    SClient client(server.Port());
    ASSERT_TRUE(client.Send()) << client.error;
    ASSERT_TRUE(client.ReadBody()) << client.error;
    EXPECT_EQ("moved here", client.body);
    ASSERT_EQ(1u, target.Requests().size());
    // The redirect's own path is asked for at the new address, not the path of the first request.
    EXPECT_EQ(0u, target.Requests()[0].find("GET /new HTTP/1.1\r\n"));
}

TEST(InetTest, ClosingFromAnotherThreadCancelsABlockedCallPromptly)
{
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine's WinINet does not end a blocked call when its handle is closed";
    CWatchdog watchdog(20);
    // Long time-outs: only the close can end these calls within the watchdog's time.
    struct SCase
    {
        const char* what;
        CTestHttpServer::Handler handler;
        bool closeInternet; // close the root handle rather than the request
    } cases[] = {
        {"waiting for headers", [](Connection& c, const std::string&) { c.WaitForClose(30); }, false},
        {"waiting for headers, root closed", [](Connection& c, const std::string&) { c.WaitForClose(30); }, true},
        {"waiting for the body",
         [](Connection& c, const std::string&) {
             // Complete headers without a byte of body let the send return, so the call that
             // blocks is the one waiting in ReadBody.
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
             c.WaitForClose(30);
         },
         true},
    };
    for (SCase& c : cases)
    {
        CTestHttpServer server(c.handler);
        // A minute for receiving, far longer than the closer's 200 ms, so a time-out cannot be
        // mistaken for the cancellation.
        SClient client(server.Port(), 60000);
        std::atomic<bool> inCall{false};
        std::thread closer([&] {
            while (!inCall)
                std::this_thread::yield();
            // The flag is raised just before the call, not from inside it. The extra wait gives
            // the main thread time to reach the blocking point, so the close meets a call in
            // progress.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            InternetCloseHandle(c.closeInternet ? client.internet : client.request);
        });
        inCall = true;
        // If the send fails, ReadBody is not tried, so client.error keeps the error of the call
        // that was interrupted.
        bool ok = client.Send() && client.ReadBody();
        // Joined before the handle members are changed below, because the closer thread reads
        // them.
        closer.join();
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ((DWORD)ERROR_INTERNET_OPERATION_CANCELLED, client.error) << c.what;
        // The closer has already closed this handle, so it is cleared to keep the destructor from
        // closing it again. After closing the root, the request and the connection are still left
        // to the destructor.
        if (c.closeInternet)
            client.internet = nullptr;
        else
            client.request = nullptr;
    }
}

// A header of the response as text; empty with error set when it cannot be read.
std::string Header(HINTERNET request, DWORD level, DWORD* index = nullptr, const char* name = nullptr)
{
    // First without room, to learn the size, as a caller that does not know it would; a
    // header asked for by name carries the name in the buffer.
    DWORD size = 0;
    // The sizing call is meant to fail with ERROR_INSUFFICIENT_BUFFER; success or another error is
    // returned as text, which then shows up in the caller's comparison. The index goes to this
    // call too, so the sizing failure must not advance it, or the read below would skip an
    // occurrence.
    if (!name && (HttpQueryInfoA(request, level, nullptr, &size, index) || GetLastError() != ERROR_INSUFFICIENT_BUFFER))
        return "(no size: error " + std::to_string(GetLastError()) + ")";
    // With a name the size is not asked for: 64 bytes must hold the name with its terminator on
    // the way in and the value on the way out.
    std::string text(name ? 64 : size, '\0');
    if (name)
        std::memcpy(text.data(), name, std::strlen(name) + 1);
    DWORD length = (DWORD)text.size();
    if (!HttpQueryInfoA(request, level, text.data(), &length, index))
        return "(error " + std::to_string(GetLastError()) + ")";
    if (!name)
    {
        // The size asked for counts the terminating null and the length returned does not: "200"
        // needs 4 bytes and reports 3.
        EXPECT_EQ(length + 1, size);
    }
    // Drops the terminator, and in the named case the unused rest of the 64 bytes, so that the
    // text compares equal to a plain literal.
    text.resize(length);
    return text;
}

std::string Lowered(std::string text)
{
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char may hold.
    for (char& c : text)
        c = (char)std::tolower((unsigned char)c);
    return text;
}

// The quotes belong to the tag and must travel with it in both directions.
const char kEtag[] = "\"v42\"";
const char kLastModified[] = "Mon, 04 Nov 2024 21:00:00 GMT";

// A feed that knows its version: 304 to a request that names it, else the document with its
// validators and two Cache-Control lines.
void AnswerConditionally(Connection& c, const std::string& request)
{
    std::string asked = Lowered(request);
    // Both sides are lowered because header names may be written in either case. The line breaks
    // at both ends make the match cover the whole header line, not part of a longer one.
    if (asked.find(Lowered(std::string("\r\nIf-None-Match: ") + kEtag + "\r\n")) != std::string::npos)
    {
        // The max-age of 300 differs from the 600 of the full answer, so a test can tell that the
        // header it reads came from the 304 itself.
        c.Send(std::string("HTTP/1.1 304 Not Modified\r\nETag: ") + kEtag +
               "\r\nCache-Control: max-age=300\r\nConnection: close\r\n\r\n");
        return;
    }
    // Two details are there to be tested: Cache-Control is sent as two separate lines, and the
    // X-Feed-Edition value has spare spaces around it.
    c.Send(std::string("HTTP/1.1 200 OK\r\nETag: ") + kEtag + "\r\nLast-Modified: " + kLastModified +
           "\r\nCache-Control: public\r\nCache-Control: max-age=600\r\nX-Feed-Edition:  late \r\n"
           "Content-Length: 8\r\nConnection: close\r\n\r\n<polls/>");
}

// What a feed's answer says about itself, and a second request that names the version it has:
// the answer is 304 with no body, whatever WinINet's cache would have made of it.
TEST(InetTest, ConditionalRequestsAreAnsweredNotModified)
{
    CWatchdog watchdog(20);
    CTestHttpServer server(AnswerConditionally);
    // Fetch from the server and store nothing. Without these flags a cache could answer the second
    // request or turn the 304 into the stored document.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

    SClient first(server.Port());
    InternetCloseHandle(first.request);
    first.request = HttpOpenRequestA(first.connect, "GET", "/Votescape.xml", nullptr, nullptr, nullptr, flags, 0);
    ASSERT_TRUE(first.Send()) << first.error;
    EXPECT_EQ(Header(first.request, HTTP_QUERY_STATUS_CODE), "200");
    EXPECT_EQ(Header(first.request, HTTP_QUERY_ETAG), kEtag);
    EXPECT_EQ(Header(first.request, HTTP_QUERY_LAST_MODIFIED), kLastModified);
    EXPECT_EQ(Header(first.request, HTTP_QUERY_CONTENT_LENGTH), "8");
    // The name is given in lower case and still finds X-Feed-Edition, and the spaces around the
    // value are gone.
    EXPECT_EQ(Header(first.request, HTTP_QUERY_CUSTOM, nullptr, "x-feed-edition"), "late");
    // A header sent twice, one occurrence at a time.
    DWORD index = 0;
    // The index goes in as the occurrence wanted and comes out as the next one to ask for: 0 gives
    // "public" and becomes 1, then 1 gives "max-age=600" and becomes 2.
    EXPECT_EQ(Header(first.request, HTTP_QUERY_CACHE_CONTROL, &index), "public");
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(Header(first.request, HTTP_QUERY_CACHE_CONTROL, &index), "max-age=600");
    EXPECT_EQ(index, 2u);
    char buffer[64];
    DWORD size = sizeof buffer;
    // Index 2 asks for a third line that was not sent. This error is how a caller walking through
    // repeated headers learns that it has seen the last one.
    EXPECT_FALSE(HttpQueryInfoA(first.request, HTTP_QUERY_CACHE_CONTROL, buffer, &size, &index));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_HTTP_HEADER_NOT_FOUND);
    // The size is both input and output, so it is set again before the buffer is reused.
    size = sizeof buffer;
    // A header missing altogether gives the same error as running out of occurrences.
    EXPECT_FALSE(HttpQueryInfoA(first.request, HTTP_QUERY_EXPIRES, buffer, &size, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_HTTP_HEADER_NOT_FOUND);
    ASSERT_TRUE(first.ReadBody()) << first.error;
    EXPECT_EQ(first.body, "<polls/>");

    SClient second(server.Port());
    InternetCloseHandle(second.request);
    second.request = HttpOpenRequestA(second.connect, "GET", "/Votescape.xml", nullptr, nullptr, nullptr, flags, 0);
    // Both validators are sent, though this server decides by If-None-Match alone; the date is
    // checked in the recorded request at the end.
    std::string conditions =
        std::string("If-None-Match: ") + kEtag + "\r\nIf-Modified-Since: " + kLastModified + "\r\n";
    // A length of (DWORD)-1 means the text is null-terminated and is measured by the call. One
    // call adds both header lines.
    ASSERT_TRUE(HttpAddRequestHeadersA(second.request, conditions.c_str(), (DWORD)-1,
                                       HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
        << GetLastError();
    ASSERT_TRUE(second.Send()) << second.error;
    DWORD status = 0;
    size = sizeof status;
    // HTTP_QUERY_FLAG_NUMBER asks for the value as a DWORD instead of text, so the size passed is
    // that of the number.
    ASSERT_TRUE(HttpQueryInfoA(second.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                               nullptr));
    EXPECT_EQ(status, 304u);
    EXPECT_EQ(Header(second.request, HTTP_QUERY_CACHE_CONTROL), "max-age=300");
    // A 304 carries no body, and that has to read as an immediate, successful end, not as a
    // transfer cut short.
    ASSERT_TRUE(second.ReadBody()) << second.error;
    EXPECT_EQ(second.body, "");

    std::vector<std::string> requests = server.Requests();
    // Two sends and two recorded requests: neither was answered locally, and neither was repeated.
    ASSERT_EQ(requests.size(), 2u);
    // The first request must go out without a condition, so the one in the second comes from the
    // headers added by hand.
    EXPECT_EQ(Lowered(requests[0]).find("if-none-match"), std::string::npos) << requests[0];
    EXPECT_NE(Lowered(requests[1]).find(Lowered(std::string("\r\nif-none-match: ") + kEtag + "\r\n")),
              std::string::npos)
        << requests[1];
    EXPECT_NE(Lowered(requests[1]).find(Lowered(std::string("\r\nif-modified-since: ") + kLastModified + "\r\n")),
              std::string::npos)
        << requests[1];
}

TEST(InetTest, AddedRequestHeadersReplaceRefuseAndAreSentOnce)
{
    CWatchdog watchdog(20);
    CTestHttpServer server(CTestHttpServer::Answer(200, "ok"));
    SClient client(server.Port());
    // Together the flags replace a header of that name if there is one and add it if there is not,
    // so the first call below works on a request that has none.
    const DWORD replace = HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE;
    EXPECT_TRUE(HttpAddRequestHeadersA(client.request, "If-None-Match: \"old\"", (DWORD)-1, replace));
    // Ends with a line break where the call before has none; both forms are accepted.
    EXPECT_TRUE(HttpAddRequestHeadersA(client.request, "If-None-Match: \"new\"\r\n", (DWORD)-1, replace));
    // ADD_IF_NEW refuses because the name is present, and the refusal must leave the "new" value
    // in place, as the sent request shows later.
    EXPECT_FALSE(HttpAddRequestHeadersA(client.request, "If-None-Match: \"third\"", (DWORD)-1,
                                        HTTP_ADDREQ_FLAG_ADD_IF_NEW));
    if (!NotCheckedUnderWine("a header that is there already", "Wine says ERROR_HTTP_INVALID_HEADER"))
    {
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_HTTP_HEADER_ALREADY_EXISTS);
    }
    // A line without a colon is not a header. It is refused here, at the call, and the request can
    // still be sent.
    EXPECT_FALSE(HttpAddRequestHeadersA(client.request, "no colon here", (DWORD)-1, replace));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_HTTP_INVALID_HEADER);
    ASSERT_TRUE(client.Send()) << client.error;
    // Taken after the send too (for a send again, which the loader never makes).
    EXPECT_TRUE(HttpAddRequestHeadersA(client.request, "X-Late: 1", (DWORD)-1, replace));
    ASSERT_TRUE(client.ReadBody()) << client.error;
    std::string request = Lowered(server.Requests().at(0));
    EXPECT_NE(request.find("\r\nif-none-match: \"new\"\r\n"), std::string::npos) << request;
    // Searches the whole request for the bare value, so a replaced or refused header would be
    // noticed wherever it stood.
    EXPECT_EQ(request.find("old"), std::string::npos) << request;
    EXPECT_EQ(request.find("third"), std::string::npos) << request;
    // X-Late was accepted after the send, so it must not appear in the request already recorded.
    EXPECT_EQ(request.find("x-late"), std::string::npos) << request;
}

TEST(InetTest, HandlesAreCheckedByValueAndKind)
{
    // No server is needed, since the calls checked here have to fail before a connection is tried.
    SClient client(RefusingPort());
    // Wine says ERROR_INTERNET_INCORRECT_HANDLE_TYPE for a handle that is not there.
    const DWORD noHandle = RunningUnderWine() ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE;
    EXPECT_FALSE(HttpSendRequestA(nullptr, nullptr, 0, nullptr, 0));
    EXPECT_EQ(noHandle, GetLastError());
    // A live handle of the wrong kind gets a different error from a handle that does not exist: a
    // request is needed here, and this is a connection.
    EXPECT_FALSE(HttpSendRequestA(client.connect, nullptr, 0, nullptr, 0));
    EXPECT_EQ((DWORD)ERROR_INTERNET_INCORRECT_HANDLE_TYPE, GetLastError());
    // A request can be opened only under a connection, so the root handle is not accepted as its
    // parent.
    EXPECT_EQ(nullptr, HttpOpenRequestA(client.internet, "GET", "/", nullptr, nullptr, nullptr, 0, 0));

    // Closing the root cancels what was made under it; the children are still closed one by one.
    ASSERT_TRUE(InternetCloseHandle(client.internet));
    // The first close ended the handle's life, so its value is no longer known and a second close
    // is reported, not ignored.
    EXPECT_FALSE(InternetCloseHandle(client.internet));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    client.internet = nullptr;
    EXPECT_FALSE(client.Send());
    // The request handle still exists, so outside Wine the error is the cancellation: neither
    // ERROR_INVALID_HANDLE nor the ERROR_INTERNET_CANNOT_CONNECT that a real attempt on the
    // refusing port would give.
    EXPECT_EQ(RunningUnderWine() ? noHandle : (DWORD)ERROR_INTERNET_OPERATION_CANCELLED, client.error);
}

} // namespace
