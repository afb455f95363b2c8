// When a running saver checks its feed again: what a feed's answer asks for, the setting,
// back-off after failures and the random spread, on given times (nothing waits).
#include "data/loader/HttpDate.h"
#include "data/loader/RefreshInterval.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace
{

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Sun, 06 Nov 1994 08:49:37 GMT
const long long k1994 = 784111777;

// Each row gives a text, whether ParseHttpDate takes it, and the seconds since 1970 it must yield.
// Two-digit years pass only in the form with the full day name and dashes, where 94 means 1994 and
// 24 means 2024. The day must exist in its month, so 29 February passes in 2028 but not in 2100.
// Second 60 is let through and rolls over to the next midnight, 4102444800.
TEST(HttpDate, TheThreeFormsAndWhatIsNotADate)
{
    const struct
    {
        const char* text;
        bool parsed;
        long long seconds;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, k1994},
        {"Sunday, 06-Nov-94 08:49:37 GMT", true, k1994},
        {"Sun Nov  6 08:49:37 1994", true, k1994},
        {"sun, 06 nov 1994 08:49:37 gmt", true, k1994},
        {"Thu, 01 Jan 1970 00:00:00 GMT", true, 0},
        {"Tue, 29 Feb 2028 23:59:59 GMT", true, 1835481599},
        {"Tuesday, 05-Nov-24 12:00:00 GMT", true, 1730808000},
        {"Thu, 31 Dec 2099 23:59:60 GMT", true, 4102444800},
        {"0", false, 0},
        {"-1", false, 0},
        {"", false, 0},
        {"Sun, 06 Nov 1994 08:49:37 CET", false, 0},
        {"Sun, 06 Nov 1994 08:49:37", false, 0},
        {"Sun, 06 Nov 94 08:49:37 GMT", false, 0},
        {"Sun, 31 Nov 1994 08:49:37 GMT", false, 0},
        {"Mon, 29 Feb 2100 00:00:00 GMT", false, 0},
        {"Sun, 06 Nov 1994 24:00:00 GMT", false, 0},
        {"Sun, 06 Nov 1994 08:49:37 GMT trailing", false, 0},
        {"Sun, 06 Novem 1994 08:49:37 GMT", false, 0},
    };
    for (const auto& c : cases)
    {
        // No row expects -7, so a call that returns true without setting the result is caught,
        // even in the 1970 row that expects 0.
        long long seconds = -7;
        EXPECT_EQ(ParseHttpDate(c.text, seconds), c.parsed) << c.text;
        // After a refusal the value of seconds is left unchecked.
        if (c.parsed)
        {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

// The result is a lifetime in seconds. -1 means the answer names no time, while 0 means it has
// already expired, and the two must stay apart because RefreshWait falls back to the setting only
// for the first.
TEST(RefreshInterval, WhatTheFeedsAnswerAsksFor)
{
    const struct
    {
        const char* what;
        const char* cacheControl;
        const char* expires;
        const char* date;
        // For Expires it is a difference: 09:09:37 less the given now, 08:49:37, is 1200, and a
        // time already past gives 0 rather than a negative number.
        long long seconds;
    } cases[] = {
        {"max-age", "max-age=600", "", "", 600},
        {"among other directives", "public, MAX-AGE = \"300\", must-revalidate", "", "", 300},
        {"max-age wins over Expires", "max-age=600", "Sun, 06 Nov 1994 09:49:37 GMT", "", 600},
        {"the first max-age", "max-age=120, max-age=900", "", "", 120},
        {"s-maxage is for shared caches", "s-maxage=900", "", "", -1},
        {"a max-age that is no number", "max-age=soon", "", "", -1},
        {"a huge max-age", "max-age=99999999999999999999", "", "", 999999999},
        {"Expires less the answer's Date", "no-cache", "Sun, 06 Nov 1994 09:19:37 GMT",
         "Sun, 06 Nov 1994 08:49:37 GMT", 1800},
        {"Expires less now without a Date", "", "Sun, 06 Nov 1994 09:09:37 GMT", "", 1200},
        {"Expires less now with a Date that is no date", "", "Sun, 06 Nov 1994 09:09:37 GMT", "yesterday", 1200},
        {"Expires past", "", "Sun, 06 Nov 1994 07:49:37 GMT", "", 0},
        {"Expires 0 has passed", "", "0", "", 0},
        {"neither", "no-store", "", "Sun, 06 Nov 1994 08:49:37 GMT", -1},
        {"nothing at all", "", "", "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedFreshnessSeconds(c.cacheControl, c.expires, c.date, k1994), c.seconds) << c.what;
}

// The rows fix the order of the steps: choose the feed's time or the setting, double it per
// failure up to 60 minutes, then add the random part. With nine failures and a chance of 0.5 that
// is 60 minutes plus a tenth, 66.
TEST(RefreshInterval, TheWaitFromTheFeedTheSettingFailuresAndChance)
{
    const milliseconds tenMinutes = 10min;
    const struct
    {
        const char* what;
        // Zero or more is held to 1 to 60 minutes before any doubling: 5 seconds becomes one
        // minute.
        long long feedSeconds;
        // Zero switches checking off before anything else counts. The one-minute floor does not
        // apply here: 3 s after two failures gives 12 s.
        milliseconds setting;
        unsigned failures;
        // Held to 0 to 1, then scaled to at most a fifth of the wait.
        double chance;
        milliseconds wait;
    } cases[] = {
        {"the setting", -1, tenMinutes, 0, 0.0, 10min},
        {"the feed's max-age", 600, 3min, 0, 0.0, 10min},
        {"the feed's time wins over the setting", 300, 60min, 0, 0.0, 5min},
        {"too short a time from the feed", 5, tenMinutes, 0, 0.0, 1min},
        {"no time at all from the feed", 0, tenMinutes, 0, 0.0, 1min},
        {"too long a time from the feed", 86400, tenMinutes, 0, 0.0, 60min},
        {"turned off", -1, 0min, 0, 0.5, 0ms},
        {"turned off whatever the feed says", 600, 0min, 3, 0.5, 0ms},
        {"one failure doubles", -1, tenMinutes, 1, 0.0, 20min},
        {"two failures", -1, tenMinutes, 2, 0.0, 40min},
        {"three failures reach the longest", -1, tenMinutes, 3, 0.0, 60min},
        {"and stay there", -1, tenMinutes, 40, 0.0, 60min},
        {"doubling the feed's time", 120, tenMinutes, 2, 0.0, 8min},
        {"a short setting of the tests", -1, 3s, 2, 0.0, 12s},
        {"the most chance adds a fifth", -1, tenMinutes, 0, 1.0, 12min},
        {"half of it a tenth", 600, tenMinutes, 0, 0.5, 11min},
        {"added after the longest", -1, tenMinutes, 9, 0.5, 66min},
        {"chance out of range is kept within it", -1, tenMinutes, 0, 7.0, 12min},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefreshWait(c.feedSeconds, c.setting, c.failures, c.chance).count(), c.wait.count()) << c.what;
}

TEST(RefreshInterval, FiguresGrowStaleAfterThreeHoursOrThreeIntervals)
{
    // Three times ten minutes is only 30, so the three-hour floor decides; the two limits meet at
    // 60 minutes.
    EXPECT_EQ(StaleAfter(10min), 3h);
    EXPECT_EQ(StaleAfter(60min), 3h);
    EXPECT_EQ(StaleAfter(72min), 216min); // a wait with its random fifth added
    EXPECT_EQ(StaleAfter(3s), 3h);
    EXPECT_EQ(StaleAfter(0ms), milliseconds::max()); // refreshing off: never
}

TEST(RefreshInterval, TheOverlaysLineNamesTheTimeAndTheDayWhenItIsNotToday)
{
    // The expected texts are clock times, so the zone is fixed to UTC, and tzset makes the C
    // library take it up.
    setenv("TZ", "UTC0", 1);
    tzset();
    const long long tuesdayEvening = 1730830500; // 2024-11-05 18:15 UTC
    EXPECT_EQ(NotUpdatedSince(tuesdayEvening - 3 * 3600, tuesdayEvening), "Not updated since 15:15");
    // The calendar day decides, not the hours passed: 20 hours back from 18:15 is already
    // yesterday.
    EXPECT_EQ(NotUpdatedSince(tuesdayEvening - 20 * 3600, tuesdayEvening), "Not updated since Nov 4, 22:15");
    // 366 days, because 29 February 2024 lies between; another year adds the year to the text.
    EXPECT_EQ(NotUpdatedSince(tuesdayEvening - 366LL * 86400, tuesdayEvening), "Not updated since Nov 5, 2023, 18:15");
    // The zone belongs to the whole process, so it is cleared for the tests that follow; EXPECT
    // failures above do not skip this.
    unsetenv("TZ");
    tzset();
}

} // namespace
