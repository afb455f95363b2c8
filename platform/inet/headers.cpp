// Request headers added before a send, and what is asked of a response after it: its status,
// its headers, its security flags.
#include "platform/inet/request.h"

#include "platform/win_kernel.h"

#include <cstring>

namespace inet
{
namespace
{

// Edits the header list a request will send and answers questions about the response it got.
// HttpAddRequestHeadersA splits its text with HeaderLines and works on the request's added list,
// which HttpSendRequestA reads once, so additions belong before the send. After it, HttpQueryInfoA
// reads the status and received headers that the transfer's callbacks stored, and gives them
// through NumberAnswer or TextAnswer. Header names match without regard to case.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && curl_strnequal(a.c_str(), b.c_str(), a.size());
}

// The header a query level asks for by its fixed name; null for a level that names none.
const char* QueriedName(DWORD level)
{
    switch (level)
    {
    case HTTP_QUERY_CONTENT_LENGTH:
        return "Content-Length";
    case HTTP_QUERY_DATE:
        return "Date";
    case HTTP_QUERY_EXPIRES:
        return "Expires";
    case HTTP_QUERY_LAST_MODIFIED:
        return "Last-Modified";
    case HTTP_QUERY_CACHE_CONTROL:
        return "Cache-Control";
    case HTTP_QUERY_ETAG:
        return "ETag";
    default:
        return nullptr;
    }
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BOOL NumberAnswer(const SRequest& request, DWORD level, LPVOID buffer, LPDWORD bufferLength)
{
    if (*bufferLength < sizeof(DWORD))
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD answer = 0;
    switch (level)
    {
    case HTTP_QUERY_STATUS_CODE:
        answer = (DWORD)request.status;
        break;
    case HTTP_QUERY_CONTENT_LENGTH:
    {
        curl_off_t length = -1;
        curl_easy_getinfo(request.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl reports -1 when the length is unknown, and a body of 4 GiB or more does not fit
        // the DWORD answer; both count as a missing header.
        if (length < 0 || length > (curl_off_t)0xFFFFFFFF)
            return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
        answer = (DWORD)length;
        break;
    }
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    std::memcpy(buffer, &answer, sizeof answer);
    *bufferLength = sizeof answer;
    return TRUE;
}

// The two lengths differ by the terminating null: for "200" a buffer that is null or too small
// sets *bufferLength to 4, the bytes needed, while success sets it to 3, the characters copied.
BOOL TextAnswer(const std::string& text, LPVOID buffer, LPDWORD bufferLength)
{
    if (!buffer || *bufferLength < text.size() + 1)
    {
        *bufferLength = DWORD(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *bufferLength = DWORD(text.size());
    return TRUE;
}

} // namespace
} // namespace inet

using namespace inet;

// Splits at CR LF pairs and drops empty pieces, so "A: 1\r\n\r\nB: 2" gives two lines. A length of
// -1 means the text ends at its null. After an unterminated last line, start lands beyond the
// size, which ends the loop.
std::vector<std::string> inet::HeaderLines(LPCSTR headers, DWORD length)
{
    std::string all = length == (DWORD)-1 ? std::string(headers) : std::string(headers, length);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find("\r\n", start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

BOOL HttpAddRequestHeadersA(HINTERNET value, LPCSTR headers, DWORD headersLength, DWORD modifiers)
{
    std::shared_ptr<SRequest> request = LookupRequest(value);
    if (!request)
        return FALSE;
    if (!headers)
        return Fail(ERROR_INVALID_PARAMETER);
    for (const std::string& line : HeaderLines(headers, headersLength))
    {
        size_t colon = line.find(':');
        // HeaderLines cuts only at the CR LF pair, so a lone CR or LF can still be inside a line;
        // it is refused here because the line must stay one header. Lines before the refused one
        // have already been applied.
        if (colon == std::string::npos || colon == 0 || line.find_first_of("\r\n") != std::string::npos)
            return Fail(ERROR_HTTP_INVALID_HEADER);
        size_t valueStart = line.find_first_not_of(" \t", colon + 1);
        SHeader header{line.substr(0, colon), valueStart == std::string::npos ? std::string() : line.substr(valueStart)};
        auto found = request->added.begin();
        while (found != request->added.end() && !SameName(found->name, header.name))
            ++found;
        // Replacing is tested first and wins over add-if-new. It touches only the first header of
        // that name: an empty value removes it, another overwrites it. When none is there, the
        // header is added only if the add flag is given too; otherwise the line is skipped and the
        // call still succeeds.
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE)
        {
            if (found != request->added.end())
            {
                if (header.value.empty())
                    request->added.erase(found);
                else
                    found->value = header.value;
            }
            else if ((modifiers & HTTP_ADDREQ_FLAG_ADD) && !header.value.empty())
                request->added.push_back(header);
        }
        else if (modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW)
        {
            if (found != request->added.end())
                return Fail(ERROR_HTTP_HEADER_ALREADY_EXISTS);
            request->added.push_back(header);
        }
        else
        {
            request->added.push_back(header);
        }
    }
    return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET value, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    std::shared_ptr<SRequest> request = LookupRequest(value);
    if (!request)
        return FALSE;
    // OnHeader sets headersDone at the blank line that ends the final response, so interim
    // responses and followed redirects cannot be queried.
    if (!request->headersDone || !bufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD level = infoLevel & ~(DWORD)HTTP_QUERY_FLAG_NUMBER;
    if (infoLevel & HTTP_QUERY_FLAG_NUMBER)
        return buffer ? NumberAnswer(*request, level, buffer, bufferLength) : Fail(ERROR_INVALID_PARAMETER);
    if (level == HTTP_QUERY_STATUS_CODE)
        return TextAnswer(std::to_string(request->status), buffer, bufferLength);

    std::string name;
    if (level == HTTP_QUERY_CUSTOM)
    {
        if (!buffer)
            return Fail(ERROR_INVALID_PARAMETER);
        // The caller's buffer carries the name in and the value out, so the name is copied before
        // TextAnswer overwrites it. The search for its null stops at *bufferLength.
        name.assign(static_cast<const char*>(buffer), strnlen(static_cast<const char*>(buffer), *bufferLength));
    }
    else if (const char* fixed = QueriedName(level))
        name = fixed;
    else
        return Fail(ERROR_INVALID_PARAMETER);

    DWORD wanted = index ? *index : 0;
    DWORD seen = 0;
    for (const SHeader& header : request->received)
    {
        // seen counts only headers whose name matches, since the second test is not reached for
        // others. With wanted 1, the first match compares 0 < 1 and is passed over; the second
        // compares 1 < 1 and is answered.
        if (!SameName(header.name, name) || seen++ < wanted)
            continue;
        if (!TextAnswer(header.value, buffer, bufferLength))
            return FALSE;
        // Moved on only after the value was copied, so a caller told that its buffer is too small
        // can repeat the call and get the same header.
        if (index)
            *index = wanted + 1;
        return TRUE;
    }
    return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
}

BOOL InternetQueryOptionA(HINTERNET value, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    std::shared_ptr<SRequest> request = LookupRequest(value);
    if (!request)
        return FALSE;
    if (option != INTERNET_OPTION_SECURITY_FLAGS || !buffer || !bufferLength || *bufferLength < sizeof(DWORD))
        return Fail(ERROR_INVALID_PARAMETER);
    // The prerequest callback runs once the connection stands, after the TLS handshake and its
    // checks: a connection that got that far on HTTPS is a verified one.
    DWORD flags = request->reachedSecure && !request->downgraded ? SECURITY_FLAG_SECURE : 0;
    std::memcpy(buffer, &flags, sizeof flags);
    *bufferLength = sizeof flags;
    return TRUE;
}
