// Request handles: one HTTP transfer on a libcurl easy handle, driven through a multi handle
// by the thread that calls, so that InternetCloseHandle on another thread can wake it with
// curl_multi_wakeup. The body is streamed through a small buffer: the transfer pauses while
// the buffer is full, so a large or endless body is never held here.
//
// Redirects are followed as WinINet does unless INTERNET_FLAG_NO_AUTO_REDIRECT is given: at
// most five in a row (ERROR_HTTP_REDIRECT_FAILED past that, or for another scheme), to HTTPS
// from HTTP only when the caller allows it, and once on HTTPS never back to HTTP; the responses
// that redirect are not seen by the caller.
//
// HTTPS (INTERNET_FLAG_SECURE) always verifies the peer's certificate chain and host name;
// nothing here can turn that off. VOTESCAPE_CA_FILE may replace the trusted authorities with
// those of a PEM file (it only narrows or moves trust, never skips the checks).
//
// Where the stand-in stops: one send per request; no cache, cookies, authentication schemes or
// asynchronous mode.
#include "platform/inet/request.h"

#include "platform/win_kernel.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace inet
{
namespace
{

using Clock = std::chrono::steady_clock;

// The body bytes held at most before the transfer pauses (plus one write of libcurl's).
constexpr size_t kBufferLimit = 64 * 1024;

// The longest single wait, so that a missed wake-up costs at most this long.
constexpr int kLongestPollMs = 250;

// Redirects followed in a row, as WinINet.
constexpr long kMostRedirects = 5;

DWORD ErrorOf(CURLcode code, const char* detail)
{
    switch (code)
    {
    case CURLE_PEER_FAILED_VERIFICATION:
        if (std::strstr(detail, "host name") || std::strstr(detail, "subject name") ||
            std::strstr(detail, "hostname"))
            return ERROR_INTERNET_SEC_CERT_CN_INVALID;
        if (std::strstr(detail, "expired") || std::strstr(detail, "not yet valid"))
            return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    default:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    }
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    SRequest* request = static_cast<SRequest*>(user);
    size_t bytes = size * count;
    if (request->Buffered() >= kBufferLimit)
    {
        request->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (request->bufferStart > 0)
    {
        request->buffer.erase(0, request->bufferStart);
        request->bufferStart = 0;
    }
    request->buffer.append(data, bytes);
    request->lastActivity = Clock::now();
    return bytes;
}

// One header line of the response as it came ("Name: value" with its line end), kept for
// HttpQueryInfoA; a line that begins with white space continues the one before.
void KeepHeader(SRequest& request, std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    auto trimmed = [](const std::string& text) {
        size_t first = text.find_first_not_of(" \t");
        return first == std::string::npos ? std::string()
                                          : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
    {
        if (!request.received.empty())
            request.received.back().value += " " + trimmed(line);
        return;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return;
    request.received.push_back({trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    SRequest* request = static_cast<SRequest*>(user);
    size_t bytes = size * count;
    request->lastActivity = Clock::now();
    if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
    {
        request->location = false;
        request->received.clear();
        // Read from the line itself: libcurl records it later, and after a redirect it still
        // holds the previous response's.
        const char* space = static_cast<const char*>(std::memchr(data, ' ', bytes));
        request->status = space ? std::strtol(space + 1, nullptr, 10) : 0;
    }
    else if (bytes >= 9 && curl_strnequal(data, "Location:", 9))
    {
        request->location = true;
    }
    else if ((bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n'))
    {
        // The blank line after the headers; an interim (1xx) response is followed by another,
        // and so is a redirect that libcurl follows (any 3xx with a Location).
        bool redirect = request->followRedirects && request->status >= 300 && request->status < 400 &&
                        request->location;
        if (redirect)
            request->redirected = true;
        else if (request->status >= 200)
            request->headersDone = true;
        return bytes;
    }
    KeepHeader(*request, std::string(data, bytes));
    return bytes;
}

int OnConnected(void* user, char*, char*, int, int)
{
    SRequest* request = static_cast<SRequest*>(user);
    // Called before each request goes out, the first and each redirect's: the place to refuse a
    // step from HTTPS back to HTTP before a byte of the request is sent in the clear.
    const char* scheme = nullptr;
    curl_easy_getinfo(request->easy, CURLINFO_SCHEME, &scheme);
    bool secure = scheme && curl_strequal(scheme, "https");
    if (secure)
        request->reachedSecure = true;
    else if (request->reachedSecure)
    {
        request->downgraded = true;
        return CURL_PREREQFUNC_ABORT;
    }
    request->connected = true;
    request->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Stops libcurl inside its own loops too, not only between our waits.
    return static_cast<SRequest*>(user)->cancelled ? 1 : 0;
}

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// One round of the transfer: run libcurl, then wait up to the idle deadline for the socket,
// a time-out of libcurl's or a wake-up. False, with the last error set, when the handle was
// closed or the peer stayed silent longer than the time-out; a failed transfer is reported
// through done and doneError instead.
bool Step(SRequest& request)
{
    if (request.cancelled)
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    int running = 0;
    curl_multi_perform(request.multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(request.multi, &queued))
    {
        if (message->msg == CURLMSG_DONE)
        {
            request.done = true;
            CURLcode code = message->data.result;
            request.doneError = code == CURLE_OK ? 0 : ErrorOf(code, request.curlError);
            // A redirect to a scheme not allowed.
            if (code == CURLE_UNSUPPORTED_PROTOCOL && request.redirected && !request.headersDone)
                request.doneError = request.secure ? ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR : ERROR_HTTP_REDIRECT_FAILED;
            if (request.downgraded)
                request.doneError = ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
            if (request.cancelled)
                request.doneError = ERROR_INTERNET_OPERATION_CANCELLED;
        }
    }
    if (request.cancelled)
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (request.done || request.Buffered() > 0)
        return true;

    int waitMs = kLongestPollMs;
    if (request.connected)
    {
        // Send and receive time-outs bound each wait for the peer: the send time-out until the
        // request is out, the receive time-out after.
        long requestSize = 0;
        curl_easy_getinfo(request.easy, CURLINFO_REQUEST_SIZE, &requestSize);
        DWORD limit = requestSize > 0 ? Timeout(request, &SHandle::receiveTimeout, kDefaultReceiveTimeout)
                                      : Timeout(request, &SHandle::sendTimeout, kDefaultSendTimeout);
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - request.lastActivity);
        long long left = (long long)limit - idle.count();
        if (left <= 0)
            return Fail(ERROR_INTERNET_TIMEOUT);
        if (left < waitMs)
            waitMs = (int)left;
    }
    curl_multi_poll(request.multi, nullptr, 0, waitMs, nullptr);
    return true;
}

// Lets a paused transfer go on once the reader has made room.
void Resume(SRequest& request)
{
    if (request.paused && request.Buffered() < kBufferLimit)
    {
        request.paused = false;
        request.lastActivity = Clock::now();
        curl_easy_pause(request.easy, CURLPAUSE_CONT);
    }
}

// Waits until body bytes are buffered or the transfer has ended. False with the last error
// on a failure, a time-out or cancelling, unless bytes are there to be read first.
bool WaitForBody(SRequest& request)
{
    Resume(request);
    while (request.Buffered() == 0 && !request.done)
    {
        if (!Step(request))
            return false;
    }
    if (request.Buffered() == 0 && request.doneError != 0)
        return Fail(request.doneError);
    return true;
}

} // namespace

std::shared_ptr<SRequest> LookupRequest(HINTERNET value)
{
    return std::static_pointer_cast<SRequest>(Lookup(value, EKind::Request));
}

} // namespace inet

using namespace inet;

HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR)
{
    std::shared_ptr<SHandle> parent = Lookup(connect, EKind::Connect);
    if (!parent)
        return nullptr;
    auto request = std::make_shared<SRequest>();
    request->verb = verb && *verb ? verb : "GET";
    request->object = objectName && *objectName ? objectName : "/";
    if (request->object[0] != '/')
        request->object.insert(0, 1, '/');
    if (referrer)
        request->referrer = referrer;
    request->followRedirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    request->secure = (flags & INTERNET_FLAG_SECURE) != 0;
    request->upgradeAllowed = (flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0;
    for (LPCSTR* type = acceptTypes; type && *type; ++type)
        request->accept += (request->accept.empty() ? "" : ", ") + std::string(*type);
    request->multi = curl_multi_init();
    request->easy = curl_easy_init();
    if (!request->multi || !request->easy)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Register(std::move(request), std::move(parent));
}

BOOL HttpSendRequestA(HINTERNET value, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    std::shared_ptr<SRequest> request = LookupRequest(value);
    if (!request)
        return FALSE;
    if (request->sent)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    request->sent = true;
    const SHandle& connection = *request->parent;
    const SHandle& internet = *connection.parent;
    CURL* easy = request->easy;

    std::string host = connection.server;
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]";
    std::string url = std::string(request->secure ? "https://" : "http://") + host + ":" +
                      std::to_string(connection.port) + request->object;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request->secure ? "https" : "http,https");
    if (request->followRedirects)
    {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                         request->secure ? "https" : request->upgradeAllowed ? "http,https" : "http");
    }
    // Both checks stay on whatever the caller asks (libcurl's defaults, stated so they cannot
    // drift).
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* authorities = std::getenv("VOTESCAPE_CA_FILE"); authorities && *authorities)
    {
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->curlError);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A cancelled transfer must not wait for a name lookup still running.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, internet.agent.c_str());
    if (internet.direct)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (!connection.userName.empty())
    {
        curl_easy_setopt(easy, CURLOPT_USERNAME, connection.userName.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, connection.password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     (long)Timeout(*request, &SHandle::connectTimeout, kDefaultConnectTimeout));
    if (request->verb == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (request->verb != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request->verb.c_str());
    if (optional && optionalLength > 0)
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, (long)optionalLength);
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, static_cast<const char*>(optional));
        if (request->verb == "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
    }
    if (!request->referrer.empty())
        curl_easy_setopt(easy, CURLOPT_REFERER, request->referrer.c_str());
    if (!request->accept.empty())
        request->headerList = curl_slist_append(request->headerList, ("Accept: " + request->accept).c_str());
    for (const SHeader& header : request->added)
        request->headerList = curl_slist_append(request->headerList, (header.name + ": " + header.value).c_str());
    if (headers)
    {
        for (const std::string& line : HeaderLines(headers, headersLength))
            request->headerList = curl_slist_append(request->headerList, line.c_str());
    }
    if (request->headerList)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headerList);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    request->lastActivity = Clock::now();
    if (curl_multi_add_handle(request->multi, easy) != CURLM_OK)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    while (!request->headersDone && !request->done)
    {
        if (!Step(*request))
            return FALSE;
    }
    if (!request->headersDone)
    {
        SetLastError(request->doneError != 0 ? request->doneError : ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return FALSE;
    }
    return TRUE;
}

DWORD InternetSetFilePointer(HINTERNET value, LONG distance, LONG* distanceHigh, DWORD method, DWORD_PTR)
{
    std::shared_ptr<SRequest> request = LookupRequest(value);
    if (!request)
        return (DWORD)-1;
    if (distance != 0 || (distanceHigh && *distanceHigh != 0) || method != FILE_BEGIN || request->bodyTouched)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return (DWORD)-1;
    }
    return 0;
}

BOOL InternetQueryDataAvailable(HINTERNET value, LPDWORD bytesAvailable, DWORD, DWORD_PTR)
{
    std::shared_ptr<SRequest> request = LookupRequest(value);
    if (!request)
        return FALSE;
    if (!bytesAvailable || !request->sent)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!WaitForBody(*request))
        return FALSE;
    *bytesAvailable = (DWORD)request->Buffered();
    return TRUE;
}

BOOL InternetReadFile(HINTERNET value, LPVOID buffer, DWORD toRead, LPDWORD read)
{
    std::shared_ptr<SRequest> request = LookupRequest(value);
    if (!request)
        return FALSE;
    if (!read || (!buffer && toRead > 0) || !request->sent)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // As WinINet does in synchronous mode: fill the buffer unless the body ends first.
    DWORD total = 0;
    while (total < toRead)
    {
        if (!WaitForBody(*request))
        {
            if (total > 0)
                break; // the failure shows on the next call
            *read = 0;
            return FALSE;
        }
        size_t take = request->Buffered();
        if (take == 0)
            break; // end of the body
        if (take > toRead - total)
            take = toRead - total;
        std::memcpy(static_cast<char*>(buffer) + total, request->buffer.data() + request->bufferStart, take);
        request->bufferStart += take;
        request->bodyTouched = true;
        total += (DWORD)take;
    }
    *read = total;
    return TRUE;
}
