/*
 * Converts an HTTP date to seconds since 1970 by walking a cursor over the text once, left to
 * right. The character after the weekday picks the form: a comma leads to the two GMT forms,
 * anything else to the one that ends in the year. The fields are checked for range, and calendar
 * arithmetic then turns them into a day count. The result is written only when the whole text has
 * been accepted.
 */
#include "data/loader/HttpDate.h"

#include <cctype>
#include <cstring>

namespace
{

const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

// Reads the text from left to right; every read returns false and leaves the place as it was
// when what is there is not what was asked for.
class CCursor
{
public:
    // Only a reference is kept, so the text must outlive the cursor.
    explicit CCursor(const std::string& text) : m_text(text) {}

    bool AtEnd() const { return m_at == m_text.size(); }
    void SkipSpaces()
    {
        while (m_at < m_text.size() && m_text[m_at] == ' ')
            ++m_at;
    }
    bool Take(char c)
    {
        if (m_at >= m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    // A run of letters (the weekday, the month, GMT), lower-cased.
    bool Word(std::string& word)
    {
        size_t end = m_at;
        while (end < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[end])))
            ++end;
        if (end == m_at)
            return false;
        word.clear();
        for (size_t i = m_at; i < end; ++i)
            word += char(std::tolower(static_cast<unsigned char>(m_text[i])));
        m_at = end;
        return true;
    }
    // From fewest to most digits, nothing else.
    bool Number(int fewest, int most, int& value)
    {
        size_t end = m_at;
        value = 0;
        // The limit on digits also keeps value small: the callers ask for four at most, so it
        // cannot overflow.
        while (end < m_text.size() && end - m_at < (size_t)most && std::isdigit(static_cast<unsigned char>(m_text[end])))
            value = value * 10 + (m_text[end++] - '0');
        if (end - m_at < (size_t)fewest)
            return false;
        m_at = end;
        return true;
    }
    // Counts without moving. Number stops at its limit, so it would take 1994 from "19945";
    // comparing the whole run first refuses such a year.
    size_t Digits() const
    {
        size_t end = m_at;
        while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
            ++end;
        return end - m_at;
    }

private:
    const std::string& m_text;
    size_t m_at = 0;
};

bool Month(CCursor& cursor, int& month)
{
    std::string word;
    if (!cursor.Word(word) || word.size() != 3)
        return false;
    for (int i = 0; i < 12; ++i)
    {
        if (word == kMonths[i])
        {
            month = i + 1;
            return true;
        }
    }
    return false;
}

bool TimeOfDay(CCursor& cursor, int& hour, int& minute, int& second)
{
    // Two digits are required in each place, so "8:49:37" fails. Only upper limits need testing,
    // since Number reads no sign.
    return cursor.Number(2, 2, hour) && cursor.Take(':') && cursor.Number(2, 2, minute) && cursor.Take(':') &&
           cursor.Number(2, 2, second) && hour < 24 && minute < 60 && second <= 60; // 60: a leap second
}

bool Gmt(CCursor& cursor)
{
    std::string zone;
    cursor.SkipSpaces();
    return cursor.Word(zone) && zone == "gmt";
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
long long DaysFromCivil(int year, int month, int day)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    const long long y = year - (month <= 2 ? 1 : 0);
    // Division rounds towards zero, so a negative y is shifted first to round down: -1 falls in
    // era -1.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    // Days since 1 March: for 6 November the month term is (153 * 8 + 2) / 5 = 245, and the day
    // adds 5, giving 250.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 moves day zero to 1970-01-01. For 6 November
    // 1994, era 4 and day 144155 of it give 584388 + 144155 - 719468 = 9075.
    return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, which Month guarantees when it succeeds.
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool ParseHttpDate(const std::string& text, long long& seconds)
{
    CCursor cursor(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string weekday;
    cursor.SkipSpaces();
    // Any run of letters passes as the weekday; it is not compared with the date. "0" fails here.
    if (!cursor.Word(weekday))
        return false;
    if (cursor.Take(','))
    {
        cursor.SkipSpaces();
        if (!cursor.Number(1, 2, day))
            return false;
        if (cursor.Take('-'))
        {
            // Sunday, 06-Nov-94 08:49:37 GMT: a two-digit year is taken within 1970-2069.
            if (!Month(cursor, month) || !cursor.Take('-') || cursor.Digits() != 2 || !cursor.Number(2, 2, year))
                return false;
            // 94 becomes 1994, 69 becomes 2069 and 70 becomes 1970.
            year += year < 70 ? 2000 : 1900;
        }
        else
        {
            // Sun, 06 Nov 1994 08:49:37 GMT
            cursor.SkipSpaces();
            if (!Month(cursor, month))
                return false;
            cursor.SkipSpaces();
            if (cursor.Digits() != 4 || !cursor.Number(4, 4, year))
                return false;
        }
        cursor.SkipSpaces();
        if (!TimeOfDay(cursor, hour, minute, second) || !Gmt(cursor))
            return false;
    }
    else
    {
        // Sun Nov  6 08:49:37 1994
        cursor.SkipSpaces();
        if (!Month(cursor, month))
            return false;
        // This form may pad a one-digit day with a second space, so a run of spaces is skipped.
        cursor.SkipSpaces();
        if (!cursor.Number(1, 2, day))
            return false;
        cursor.SkipSpaces();
        if (!TimeOfDay(cursor, hour, minute, second))
            return false;
        cursor.SkipSpaces();
        if (cursor.Digits() != 4 || !cursor.Number(4, 4, year))
            return false;
    }
    cursor.SkipSpaces();
    // Text left over refuses the date, as does a day the month lacks, such as 29 February 1995.
    if (!cursor.AtEnd() || day < 1 || day > DaysInMonth(year, month))
        return false;
    // The day count is a long long, so dates after 2038 fit. For the example, 9075 * 86400 + 31777
    // = 784111777.
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}
