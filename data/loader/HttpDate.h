// HTTP dates (Date, Expires, Last-Modified): the preferred form "Sun, 06 Nov 1994 08:49:37 GMT"
// and the two obsolete ones a recipient must still take, "Sunday, 06-Nov-94 08:49:37 GMT" and
// "Sun Nov  6 08:49:37 1994". Plain arithmetic, no time zone of the machine's. Any thread.
#pragma once

#include <string>

// Seconds since 1970-01-01 00:00:00 UTC into seconds; false for anything that is not one of
// the three forms (Expires: 0, an empty value, a date with a zone other than GMT).
bool ParseHttpDate(const std::string& text, long long& seconds);
