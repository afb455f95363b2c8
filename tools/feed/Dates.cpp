/*
 * Converts between calendar dates and a signed count of days since 1970-01-01, and reads and
 * prints the date texts built on that count. ParseDate collects digits, checks them against the
 * length of the month and packs them with FromCivil; the printing functions unpack a day with
 * ToCivil and format the pieces. No state is kept between calls, and only Today looks at the
 * clock.
 */
#include "tools/feed/Dates.h"

#include <cstdio>
#include <ctime>

namespace feed
{
namespace
{

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Howard Hinnant's days-from-civil and its inverse.
Day FromCivil(long year, unsigned month, unsigned dayOfMonth)
{
    // Years start in March here, which puts the leap day at the very end: January and February
    // belong to the year before.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are lowered first to round down: year -1
    // gives era -1, not 0.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = (unsigned)(year - era * 400);
    // Counts days from 1 March. For November 4 the shifted month is 8, (153 * 8 + 2) / 5 is 245,
    // and the day is 248.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 days make 400 years; 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + (long)dayOfEra - 719468;
}

void ToCivil(Day day, long& year, unsigned& month, unsigned& dayOfMonth)
{
    day += 719468;
    const long era = (day >= 0 ? day : day - 146096) / 146097;
    const unsigned dayOfEra = (unsigned)(day - era * 146097);
    // Takes the leap days out before dividing by 365. For the era's last day, 146096 - 100 + 4 - 1
    // = 145999, which gives year 399 rather than 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    dayOfMonth = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = (long)yearOfEra + era * 400 + (month <= 2);
}

bool IsLeap(long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysIn(long year, unsigned month)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be within 1 to 12, as it indexes the table.
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Reads digits at text[at...] (count between least and most); false when there are none.
bool Digits(const std::string& text, size_t& at, size_t least, size_t most, long& value)
{
    size_t start = at;
    value = 0;
    // Stops after the allowed number of digits, so a longer run leaves a digit where the caller
    // expects a separator or the end. The position moves even when too few digits are found.
    while (at < text.size() && at - start < most && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + (text[at++] - '0');
    return at - start >= least;
}

} // namespace

bool ParseDate(const std::string& text, Day& day)
{
    long year = 0, month = 0, dayOfMonth = 0;
    size_t at = 0;
    // One dash anywhere selects the ISO form, so the two forms cannot be mixed.
    if (text.find('-') != std::string::npos)
    {
        if (!Digits(text, at, 4, 4, year) || at >= text.size() || text[at++] != '-' ||
            !Digits(text, at, 2, 2, month) || at >= text.size() || text[at++] != '-' ||
            !Digits(text, at, 2, 2, dayOfMonth) || at != text.size())
            return false;
    }
    else
    {
        if (!Digits(text, at, 1, 2, month) || at >= text.size() || text[at++] != '/' ||
            !Digits(text, at, 1, 2, dayOfMonth) || at >= text.size() || text[at++] != '/')
            return false;
        size_t yearStart = at;
        // Two to four digits are read, then three are refused: "24" and "2024" pass, "024" does
        // not.
        if (!Digits(text, at, 2, 4, year) || at != text.size() || at - yearStart == 3)
            return false;
        if (at - yearStart == 2)
            year += 2000;
    }
    // The month is tested before DaysIn uses it. The output is written only after this check, so a
    // failed parse leaves the caller's day untouched.
    if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > (long)DaysIn(year, (unsigned)month))
        return false;
    day = FromCivil(year, (unsigned)month, (unsigned)dayOfMonth);
    return true;
}

std::string LongDate(Day day)
{
    long year;
    unsigned month, dayOfMonth;
    ToCivil(day, year, month, dayOfMonth);
    return std::string(kMonths[month - 1]) + " " + std::to_string(dayOfMonth) + ", " + std::to_string(year);
}

std::string ShortDate(Day day, bool withYear)
{
    long year;
    unsigned month, dayOfMonth;
    ToCivil(day, year, month, dayOfMonth);
    std::string text = std::string(kShortMonths[month - 1]) + " " + std::to_string(dayOfMonth);
    return withYear ? text + ", " + std::to_string(year) : text;
}

std::string DateRange(Day first, Day last)
{
    long firstYear, lastYear;
    unsigned month, dayOfMonth;
    ToCivil(first, firstYear, month, dayOfMonth);
    ToCivil(last, lastYear, month, dayOfMonth);
    if (first == last)
        return ShortDate(last, true);
    return ShortDate(first, firstYear != lastYear) + " - " + ShortDate(last, true);
}

std::string IsoDate(Day day)
{
    long year;
    unsigned month, dayOfMonth;
    ToCivil(day, year, month, dayOfMonth);
    char text[32];
    // Zero padding makes these texts sort in date order for four-digit years.
    std::snprintf(text, sizeof text, "%04ld-%02u-%02u", year, month, dayOfMonth);
    return text;
}

Day Today()
{
    return (Day)(std::time(nullptr) / 86400);
}

} // namespace feed
