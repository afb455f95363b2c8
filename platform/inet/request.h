// The WinINet stand-in's request handle: one HTTP transfer on a libcurl easy handle, driven
// through a multi handle by the thread that calls. Shared by the transfer (request.cpp) and the
// calls that set or read its headers (headers.cpp).
#pragma once

#include "platform/inet/handle.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace inet
{

struct SHeader
{
    std::string name;
    std::string value;
};

struct SRequest : SHandle
{
    SRequest() : SHandle(EKind::Request) {}
    ~SRequest() override
    {
        if (easy && multi)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headerList);
    }

    void Wake() override
    {
        if (multi)
            curl_multi_wakeup(multi);
    }

    std::string verb;
    std::string object;
    std::string referrer;
    std::string accept;
    bool followRedirects = true;
    bool secure = false;          // INTERNET_FLAG_SECURE
    bool upgradeAllowed = false;  // INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS
    bool reachedSecure = false;   // a connection of this transfer was HTTPS
    bool downgraded = false;      // a redirect led from HTTPS back to HTTP: refused
    char curlError[CURL_ERROR_SIZE] = {};

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;

    // Headers added with HttpAddRequestHeadersA, in order; sent before those given to the send.
    std::vector<SHeader> added;

    // Transfer state, touched only by the thread inside a call.
    bool sent = false;          // HttpSendRequestA was called
    bool connected = false;     // the connection stands; the request is going out
    bool headersDone = false;   // the final response's headers are in
    bool done = false;          // the transfer ended
    DWORD doneError = 0;        // its failure, if it failed
    bool paused = false;        // the body buffer was full
    bool bodyTouched = false;   // a body byte was handed out
    long status = 0;            // status of the response being received
    bool location = false;      // that response names a Location
    bool redirected = false;    // a redirect was being followed
    std::vector<SHeader> received; // headers of the response being received, in order
    std::chrono::steady_clock::time_point lastActivity;
    std::string buffer;         // body bytes not yet read, from bufferStart on
    size_t bufferStart = 0;

    size_t Buffered() const { return buffer.size() - bufferStart; }
};

// The request handle behind a value, or null with the last error set.
std::shared_ptr<SRequest> LookupRequest(HINTERNET value);

// The lines of a block of headers as WinINet takes them: separated by CR LF, the block ending
// at length bytes or, for a length of -1, at the NUL; empty lines left out. Any thread.
std::vector<std::string> HeaderLines(LPCSTR headers, DWORD length);

} // namespace inet
