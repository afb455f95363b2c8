// What a check of the feed sends and reads besides the document: the version of the document
// the saver has (its validators, sent back so that an unchanged document costs a 304 and no
// body) and what the answer says about how long it stays fresh. On the thread that downloads.
#pragma once

#include "platform/win32.h"

#include <string>

// The validators of the document the saver has, as the feed gave them: ETag and Last-Modified.
struct SFeedVersion
{
    std::string etag;
    std::string lastModified;

    bool Known() const { return !etag.empty() || !lastModified.empty(); }
};

// Adds If-None-Match and If-Modified-Since for the version to a request not yet sent; a
// validator that could not be sent as one header line (a line break or another control
// character in it) is left out.
void AddConditions(HINTERNET request, const SFeedVersion& version);

// A header of the answer as text, every occurrence joined with ", " (as a header sent twice
// means); empty when there is none.
std::string AnswerHeader(HINTERNET request, DWORD level);

struct SFeedAnswer
{
    DWORD status = 0;             // 0 when it could not be read
    SFeedVersion version;         // the validators of what the answer carries
    long long freshSeconds = -1;  // FeedFreshnessSeconds of its headers; -1 when it names none
};

// The status, validators and freshness of an answer whose headers are in; now: seconds since
// 1970 UTC, for an Expires without a Date.
SFeedAnswer ReadFeedAnswer(HINTERNET request, long long now);
