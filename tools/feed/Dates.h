// Calendar dates as the poll tables write them and as the poll document shows them.
#pragma once

#include <string>

namespace feed
{

// A day as a count of days since 1970-01-01 (proleptic Gregorian), so that ages are
// subtractions.
using Day = long;

// "YYYY-MM-DD", or "M/D/YY" / "M/D/YYYY" (two-digit years are 20YY); false for anything else,
// an impossible date included.
bool ParseDate(const std::string& text, Day& day);

// "November 4, 2024", as the shipped poll document writes its date.
std::string LongDate(Day day);
// "Nov 4"; with the year when asked: "Nov 4, 2024".
std::string ShortDate(Day day, bool withYear);
// "Oct 21 - Nov 3, 2024"; the first year shown too when the two differ.
std::string DateRange(Day first, Day last);
// "2024-11-04".
std::string IsoDate(Day day);
// Today in UTC.
Day Today();

} // namespace feed
