// Server mode's reading, on the worker thread: the download of the poll document and both
// readers.
//
// A download is taken only when it is sound: a status below 400, the whole body its
// Content-Length announced, no NUL byte anywhere in it, and a poll document that passes every
// rule of the reader. A download that passed is kept (written atomically beside the local
// copy, never over it) so that the map can draw it when a later download fails.
#include "data/loader/Load.h"

#include "data/format/DataFormats.h"
#include "data/format/XMLDocument.h"
#include "data/loader/Deadline.h"
#include "data/loader/DownloadFailure.h"
#include "simple/AtomicFile.h"
#include "simple/SString.h"
#include "simple/Settings.h"

#include <ctime>
#include <vector>

namespace
{

// A poll document is a few tens of kilobytes; a body beyond this is broken or hostile.
constexpr size_t kLargestDownload = 8 * 1024 * 1024;
// What parsing a download may take, parser and tree together: twice the largest body. A poll
// document needs a few hundred kilobytes; a hostile one (tiny elements, deep nesting) would
// take hundreds of megabytes.
constexpr size_t kLargestDownloadParse = 2 * kLargestDownload;
constexpr DWORD kTimeout = 2000;

// The time-outs of each step. Set on the request as well as the root: not every WinINet
// passes the root's down to the requests made under it.
void SetTimeouts(HINTERNET handle)
{
    DWORD timeout = kTimeout;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
}

// Why the request could not be sent, read at once (before another call changes the last
// error); for HTTPS also the request's security flags, which say whether a verified secure
// connection was made before the failure.
std::string SendFailure(HINTERNET request, bool secure)
{
    std::string text = DescribeInternetError(GetLastError());
    DWORD flags = 0;
    DWORD size = sizeof flags;
    if (request && secure && InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size))
        text += Simple::FormatString(", security flags 0x%08lX", (unsigned long)flags).c_str();
    return text;
}

} // namespace

// Reads the body one available piece at a time, bytes as they come.
CLoad::ERead CLoad::ReadResponse(HINTERNET request, std::string& text)
{
    std::vector<char> chunk;
    for (;;)
    {
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0))
            return ERead::BrokenOff;
        if (available == 0)
            return ERead::Complete;
        chunk.resize(available);
        DWORD read = 0;
        if (!InternetReadFile(request, chunk.data(), available, &read))
            return ERead::BrokenOff;
        if (read == 0)
            return ERead::Complete;
        if (text.size() + read > kLargestDownload)
        {
            Log("CData: Response larger than 8388608 bytes, download abandoned");
            return ERead::TooLarge;
        }
        text.append(chunk.data(), read);
    }
}

std::string CLoad::ResponseFault(HINTERNET request, const std::string& text, bool complete)
{
    DWORD status = 0;
    DWORD size = sizeof status;
    if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
        status >= 400)
        return "HTTP status " + std::to_string(status);
    DWORD length = 0;
    size = sizeof length;
    if (HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr) &&
        text.size() < length)
        return "the body ended after " + std::to_string(text.size()) + " of the " + std::to_string(length) +
               " bytes of its Content-Length";
    if (!complete)
        return "the download broke off after " + std::to_string(text.size()) + " bytes";
    size_t nul = text.find('\0');
    if (nul != std::string::npos)
        return "a NUL byte at offset " + std::to_string(nul);
    return std::string();
}

void CLoad::Keep(const std::string& text)
{
    if (keepPath.empty() || m_released)
        return;
    std::string error;
    if (Simple::WriteFileAtomically(keepPath, text, &error))
        Log(Simple::FormatString("Votescape::CData Kept the download in %s", keepPath.c_str()).c_str());
    else
        Log(Simple::FormatString("Votescape::CData Could not keep the download: %s", error.c_str()).c_str());
}

CLoad::EFetch CLoad::Fetch(const SFeedVersion& conditions, std::string& text, SFeedAnswer& answer)
{
    CDeadline deadline(*this, Simple::GetDownloadDeadlineMs());
    HINTERNET internet = InternetOpenA("Votescape", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet)
    {
        Log("CData: hNet not valid");
        return EFetch::Failed;
    }
    bool published;
    {
        // Published so that releasing the loader can cancel the transfer.
        std::lock_guard<std::mutex> guard(m_lock);
        published = !m_released;
        if (published)
            m_internet = internet;
    }
    if (!published)
    {
        InternetCloseHandle(internet);
        return EFetch::Failed;
    }
    SetTimeouts(internet);

    HINTERNET connect =
        InternetConnectA(internet, server.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connect)
    {
        Log("CData: hConnect not valid");
        CloseInternet();
        return EFetch::Failed;
    }
    // HTTPS verifies the server's certificate and name, with no way around it; plain HTTP may be
    // redirected to HTTPS, never the other way. Nothing comes from or goes to WinINet's cache:
    // the conditions are the saver's own, and a 304 must reach it as a 304.
    DWORD flags = (secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) | INTERNET_FLAG_RELOAD |
                  INTERNET_FLAG_NO_CACHE_WRITE;
    HINTERNET request = HttpOpenRequestA(connect, "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (request)
    {
        SetTimeouts(request);
        AddConditions(request, conditions);
    }
    if (!request || !HttpSendRequestA(request, nullptr, 0, nullptr, 0))
    {
        Log(("CData: HttpSendRequest Failed: " + SendFailure(request, secure)).c_str());
        if (request)
            InternetCloseHandle(request);
        InternetCloseHandle(connect);
        CloseInternet();
        return EFetch::Failed;
    }
    answer = ReadFeedAnswer(request, (long long)std::time(nullptr));
    EFetch fetched = EFetch::Failed;
    if (answer.status == 304 && conditions.Known())
    {
        fetched = deadline.Finish() || m_released ? EFetch::Failed : EFetch::NotModified;
    }
    else
    {
        InternetSetFilePointer(request, 0, nullptr, FILE_BEGIN, 0);
        ERead read = ReadResponse(request, text);
        if (!deadline.Finish() && !m_released && read != ERead::TooLarge)
        {
            std::string fault = ResponseFault(request, text, read == ERead::Complete);
            if (fault.empty())
                fetched = EFetch::Body;
            else
                Refuse(fault.c_str());
        }
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connect);
    CloseInternet();
    return fetched;
}

bool CLoad::ReadDownload(const std::string& text, CKeptDocument& document)
{
    XMLDocument parsed;
    bool ok = false;
    const char* reading = "the answer";
    try
    {
        // A reader that fails (a document refused, a state of the map missing from it) fails
        // the download.
        parsed.SetMemoryLimit(kLargestDownloadParse);
        parsed.ParseString(text.c_str());
        ok = SUCCEEDED(ReadPollDocument(parsed, document));
        if (ok)
        {
            parsed.SetMemoryLimit(0); // the local geometry is large, and ours
            reading = "the geometry file";
            parsed.ParseFile(geometryPath.c_str());
            ok = SUCCEEDED(ReadGeometryDocument(parsed, document));
        }
    }
    catch (const XMLException& e)
    {
        Log(Simple::FormatString("Votescape::CData (HTTP) An exception has occured : %02X: %s", e.code,
                                 DescribeDocumentFailure(e, reading).c_str())
                .c_str());
        ok = false;
    }
    parsed.Close();
    return ok;
}

bool CLoad::Download()
{
    std::string text;
    SFeedAnswer answer;
    // The local copy is read instead when this fails.
    if (Fetch(SFeedVersion(), text, answer) != EFetch::Body || m_released || !ReadDownload(text, *this))
    {
        m_failures = 1;
        return false;
    }
    Keep(text);
    m_version = answer.version;
    m_freshSeconds = answer.freshSeconds;
    m_lastText = std::move(text);
    return true;
}
