/*
 * Puts the stored validators on a conditional request and reads status, validators and freshness
 * back from the answer. AddConditions must run before the request is sent and ReadFeedAnswer
 * after; the version read from one answer is what a later request can send back.
 */
#include "data/loader/FeedAnswer.h"

#include "data/loader/RefreshInterval.h"

#include <vector>

namespace
{

// Sent as the value of one header line: printable, no line break.
bool IsOneLine(const std::string& value)
{
    // Unsigned, because bytes from 0x80 up would be negative in a signed char and fail the test
    // below as control characters.
    for (unsigned char c : value)
    {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return !value.empty();
}

} // namespace

void AddConditions(HINTERNET request, const SFeedVersion& version)
{
    // Together the flags replace a header of that name or add it when there is none.
    const DWORD replace = HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE;
    if (IsOneLine(version.etag))
    {
        std::string line = "If-None-Match: " + version.etag;
        HttpAddRequestHeadersA(request, line.c_str(), (DWORD)line.size(), replace);
    }
    if (IsOneLine(version.lastModified))
    {
        std::string line = "If-Modified-Since: " + version.lastModified;
        HttpAddRequestHeadersA(request, line.c_str(), (DWORD)line.size(), replace);
    }
}

std::string AnswerHeader(HINTERNET request, DWORD level)
{
    std::string joined;
    std::vector<char> buffer(256);
    // A feed sends a handful of headers; the bound keeps a hostile one from looping long.
    for (DWORD index = 0, occurrences = 0; occurrences < 16; ++occurrences)
    {
        // A successful query moves index on to the next occurrence, so the old value is kept for
        // the retry and for the end test.
        DWORD asked = index;
        DWORD size = (DWORD)buffer.size();
        if (!HttpQueryInfoA(request, level, buffer.data(), &size, &index))
        {
            // Only a short buffer is worth a second try, with size now the length needed; a
            // missing header ends the loop with what was joined so far.
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size > 65536)
                break;
            buffer.resize(size);
            index = asked;
            size = (DWORD)buffer.size();
            if (!HttpQueryInfoA(request, level, buffer.data(), &size, &index))
                break;
        }
        joined += (joined.empty() ? "" : ", ") + std::string(buffer.data(), size);
        if (index <= asked)
            break; // no further occurrence to ask for
    }
    return joined;
}

SFeedAnswer ReadFeedAnswer(HINTERNET request, long long now)
{
    SFeedAnswer answer;
    DWORD size = sizeof answer.status;
    // Zero cannot be mistaken for a 304, so Fetch goes on to read the body.
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &answer.status, &size, nullptr))
        answer.status = 0;
    answer.version.etag = AnswerHeader(request, HTTP_QUERY_ETAG);
    answer.version.lastModified = AnswerHeader(request, HTTP_QUERY_LAST_MODIFIED);
    answer.freshSeconds = FeedFreshnessSeconds(AnswerHeader(request, HTTP_QUERY_CACHE_CONTROL),
                                               AnswerHeader(request, HTTP_QUERY_EXPIRES),
                                               AnswerHeader(request, HTTP_QUERY_DATE), now);
    return answer;
}
