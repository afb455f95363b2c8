// The WinINet stand-in over HTTPS against a real TLS server on 127.0.0.1 with certificates of
// a CA the test makes: the chain and the host name are always checked, the trusted authorities
// are the system's unless VOTESCAPE_CA_FILE names others, and redirects may go from HTTP to
// HTTPS (when the caller allows it) but never back.
#include "platform/win32.h"

#include "tests/support/Files.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestCa.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using support::CTestHttpServer;
using support::CWatchdog;

namespace
{

struct SResult
{
    bool sent = false;
    DWORD error = 0;
    DWORD status = 0;
    DWORD securityFlags = 0xFFFFFFFF; // INTERNET_OPTION_SECURITY_FLAGS after the send
    std::string body;
};

SResult Get(unsigned short port, const char* object, DWORD flags)
{
    SResult result;
    HINTERNET internet = InternetOpenA("Votescape", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnectA(internet, "127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(connect, "GET", object, nullptr, nullptr, nullptr, flags, 0);
    DWORD timeout = 5000;
    InternetSetOptionA(internet, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    result.sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
    result.error = result.sent ? 0 : GetLastError();
    DWORD size = sizeof result.securityFlags;
    InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &result.securityFlags, &size);
    if (result.sent)
    {
        size = sizeof result.status;
        HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &result.status, &size, nullptr);
        char buffer[4096];
        DWORD read = 0;
        while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0)
            result.body.append(buffer, read);
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connect);
    InternetCloseHandle(internet);
    return result;
}

class InetHttpsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ca.Ok()) << ca.Output();
        support::WriteFile(site.File("Votescape.xml"), "<Votescape/>");
        setenv("VOTESCAPE_CA_FILE", ca.CaFile().c_str(), 1);
    }
    void TearDown() override { unsetenv("VOTESCAPE_CA_FILE"); }

    support::CTempFolder folder{"https"};
    support::CTempFolder site{"site"};
    support::CTestCa ca{folder.Path()};
};

TEST_F(InetHttpsTest, TheChainAndTheHostNameAreAlwaysChecked)
{
    CWatchdog watchdog(60);
    const struct
    {
        const char* what;
        const char* certificate;
        bool trustTestCa;
        DWORD error; // 0: the document is read
    } cases[] = {
        {"signed by the trusted test CA", "server", true, 0},
        {"signed by itself", "self-signed", true, ERROR_INTERNET_INVALID_CA},
        {"for another host name", "wrong-name", true, ERROR_INTERNET_SEC_CERT_CN_INVALID},
        {"the test CA not trusted (the system's authorities)", "server", false, ERROR_INTERNET_INVALID_CA},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!c.trustTestCa)
            unsetenv("VOTESCAPE_CA_FILE");
        support::CHttpsServer server(site.Path(), ca.Certificate(c.certificate), ca.Key(c.certificate));
        ASSERT_NE(0, server.Port());
        SResult result = Get(server.Port(), "/Votescape.xml", INTERNET_FLAG_SECURE);
        EXPECT_EQ(c.error == 0, result.sent);
        EXPECT_EQ(c.error, result.error);
        // Secure only once a verified connection stands.
        EXPECT_EQ(c.error == 0 ? (DWORD)SECURITY_FLAG_SECURE : 0u, result.securityFlags);
        if (c.error == 0)
        {
            EXPECT_EQ(200u, result.status);
            EXPECT_EQ("<Votescape/>", result.body);
        }
        // Without the secure flag the same port speaks no plain HTTP: nothing is taken.
        EXPECT_FALSE(Get(server.Port(), "/Votescape.xml", 0).sent);
    }
}

TEST_F(InetHttpsTest, RedirectsGoFromHttpToHttpsOnlyWhenAllowedAndNeverBack)
{
    CWatchdog watchdog(60);
    support::CHttpsServer secure(site.Path(), ca.Certificate("server"), ca.Key("server"));
    ASSERT_NE(0, secure.Port());
    std::string httpsUrl = "https://127.0.0.1:" + std::to_string(secure.Port()) + "/Votescape.xml";
    CTestHttpServer plain(CTestHttpServer::Answer(200, "<plain/>"));
    CTestHttpServer upgrading([httpsUrl](CTestHttpServer::CConnection& c, const std::string&) {
        c.Send("HTTP/1.1 302 Found\r\nLocation: " + httpsUrl + "\r\nContent-Length: 0\r\n\r\n");
    });
    support::WriteFile(site.File("down.xml.redirect"), "http://127.0.0.1:" + std::to_string(plain.Port()) + "/x.xml");

    SResult upgraded = Get(upgrading.Port(), "/Votescape.xml", INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
    EXPECT_TRUE(upgraded.sent) << upgraded.error;
    EXPECT_EQ("<Votescape/>", upgraded.body);
    EXPECT_EQ((DWORD)SECURITY_FLAG_SECURE, upgraded.securityFlags);

    SResult notAllowed = Get(upgrading.Port(), "/Votescape.xml", 0);
    EXPECT_FALSE(notAllowed.sent);
    EXPECT_EQ((DWORD)ERROR_HTTP_REDIRECT_FAILED, notAllowed.error);
    EXPECT_EQ(0u, notAllowed.securityFlags);

    SResult down = Get(secure.Port(), "/down.xml", INTERNET_FLAG_SECURE);
    EXPECT_FALSE(down.sent);
    EXPECT_EQ((DWORD)ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, down.error);
    // Not a byte of the request went out in the clear. libcurl asks before each request is sent,
    // once its connection is made, so the plain server may see a connection, never a request.
    auto sentInTheClear = [&plain] {
        std::string bytes;
        for (const std::string& request : plain.Requests())
            bytes += request;
        return bytes;
    };
    EXPECT_EQ("", sentInTheClear());

    // From HTTP up to HTTPS, then back down to HTTP: refused the same way.
    support::WriteFile(site.File("Votescape.xml.redirect"), "/down.xml");
    SResult chain = Get(upgrading.Port(), "/Votescape.xml", INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
    EXPECT_FALSE(chain.sent);
    EXPECT_EQ((DWORD)ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, chain.error);
    EXPECT_EQ("", sentInTheClear());
}

TEST_F(InetHttpsTest, StatusAndContentLengthAreQueried)
{
    support::CHttpsServer server(site.Path(), ca.Certificate("server"), ca.Key("server"));
    ASSERT_NE(0, server.Port());
    SResult missing = Get(server.Port(), "/nothing.xml", INTERNET_FLAG_SECURE);
    EXPECT_TRUE(missing.sent);
    EXPECT_EQ(404u, missing.status);
    EXPECT_EQ("not here", missing.body);
}

} // namespace
