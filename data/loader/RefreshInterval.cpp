/*
 * Works out the wait between feed checks and words the age of the figures. FeedFreshnessSeconds
 * reduces an answer's header texts to seconds, with -1 for no statement, the form RefreshWait
 * takes. CLoad::Refresh calls RefreshWait with its failure count and a random chance for the real
 * wait, and with zeros for the plain interval it posts. Nothing here keeps state between calls.
 */
#include "data/loader/RefreshInterval.h"

#include "data/loader/HttpDate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace
{

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of the first max-age directive, or -1 when there is none that is a number of
// seconds. Directives are separated by commas; names are not case-sensitive; a value may be
// quoted.
long long MaxAge(const std::string& cacheControl)
{
    size_t start = 0;
    // Not <, so that an empty last directive also gets its turn; start then passes the size and
    // ends the loop.
    while (start <= cacheControl.size())
    {
        size_t comma = cacheControl.find(',', start);
        if (comma == std::string::npos)
            comma = cacheControl.size();
        std::string directive = Trimmed(cacheControl.substr(start, comma - start));
        start = comma + 1;
        size_t equals = directive.find('=');
        std::string name = Trimmed(directive.substr(0, equals));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name != "max-age" || equals == std::string::npos)
            continue;
        // For Max-Age="600" the value is "600" with its quotes, and 600 once they are taken off.
        std::string value = Trimmed(directive.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        // Beyond any bound that matters; keeps the number in range.
        return value.size() > 9 ? 999999999 : std::stoll(value);
    }
    return -1;
}

} // namespace

long long FeedFreshnessSeconds(const std::string& cacheControl, const std::string& expires, const std::string& date,
                               long long now)
{
    long long maxAge = MaxAge(cacheControl);
    if (maxAge >= 0)
        return maxAge;
    if (Trimmed(expires).empty())
        return -1;
    long long expiresAt = 0;
    // Zero, not -1: RefreshWait raises it to its one-minute minimum, whereas -1 would select the
    // setting.
    if (!ParseHttpDate(expires, expiresAt))
        return 0;
    long long answeredAt = 0;
    if (!ParseHttpDate(date, answeredAt))
        answeredAt = now;
    // Both times normally come from the server, so a wrong local clock does not distort the
    // difference.
    return std::max(0LL, expiresAt - answeredAt);
}

std::chrono::milliseconds RefreshWait(long long feedSeconds, std::chrono::milliseconds setting, unsigned failures,
                                      double chance)
{
    using std::chrono::milliseconds;
    // Tested before the feed's freshness, so no answer can turn refreshing back on; CLoad::Refresh
    // ends on zero.
    if (setting <= milliseconds::zero())
        return milliseconds::zero();
    const milliseconds longest = kLongestRefresh;
    milliseconds wait = setting;
    if (feedSeconds >= 0)
    {
        const long long bounded = std::clamp<long long>(feedSeconds, std::chrono::seconds(kShortestFeedRefresh).count(),
                                                        std::chrono::seconds(kLongestRefresh).count());
        wait = std::chrono::seconds(bounded);
    }
    // Stopping at the longest wait also keeps a large failure count from overflowing. A feed value
    // of 30 becomes 1 minute, and two failures make it 4.
    for (unsigned i = 0; i < failures && wait < longest; ++i)
        wait *= 2;
    // 50 minutes doubles to 100 and is cut to 60, but a setting of 120 stays 120.
    wait = std::min(wait, std::max(longest, setting));
    chance = std::clamp(chance, 0.0, 1.0);
    // Chance only lengthens the wait: 4 minutes at 0.5 gains 24 seconds, and 60 minutes can reach
    // 72.
    return wait + milliseconds((long long)((double)wait.count() * 0.2 * chance));
}

std::chrono::milliseconds StaleAfter(std::chrono::milliseconds interval)
{
    if (interval <= std::chrono::milliseconds::zero())
        return std::chrono::milliseconds::max();
    // An interval of 90 minutes gives 4.5 hours; up to 60 minutes, the 3 hours hold.
    return std::max<std::chrono::milliseconds>(kStaleAfter, 3 * interval);
}

namespace
{

bool LocalTime(long long seconds, std::tm& parts)
{
    std::time_t time = (std::time_t)seconds;
#if defined(_WIN32)
    // The two platforms order the arguments differently, and success is zero here but a non-null
    // pointer there.
    return localtime_s(&parts, &time) == 0;
#else
    return localtime_r(&time, &parts) != nullptr;
#endif
}

} // namespace

std::string NotUpdatedSince(long long when, long long now)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm then{}, today{};
    if (!LocalTime(when, then) || !LocalTime(now, today))
        return "Not updated for a while";
    // The day of the year repeats every year, so the same day needs the year to match too.
    char text[64];
    if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday)
        std::snprintf(text, sizeof text, "Not updated since %02d:%02d", then.tm_hour, then.tm_min);
    else if (then.tm_year == today.tm_year)
        std::snprintf(text, sizeof text, "Not updated since %s %d, %02d:%02d", months[then.tm_mon % 12],
                      then.tm_mday, then.tm_hour, then.tm_min);
    else
        std::snprintf(text, sizeof text, "Not updated since %s %d, %d, %02d:%02d", months[then.tm_mon % 12],
                      then.tm_mday, then.tm_year + 1900, then.tm_hour, then.tm_min);
    return text;
}
