// When a running saver checks its feed again. Plain arithmetic on what it is given, the time of
// day and the chance included, so that every rule can be checked without waiting. Any thread.
#pragma once

#include <chrono>
#include <string>

// How long the feed's answer says it stays fresh, in seconds, as HTTP caches read it:
// Cache-Control max-age, else Expires less the answer's Date (less now when the answer has no
// Date; an Expires that is not a date, such as 0, has already passed). -1 when the answer names
// neither. now: seconds since 1970 UTC.
long long FeedFreshnessSeconds(const std::string& cacheControl, const std::string& expires, const std::string& date,
                               long long now);

// The bounds within which a feed may set the time between checks.
constexpr std::chrono::minutes kShortestFeedRefresh{1};
constexpr std::chrono::minutes kLongestRefresh{60};

// The wait before the next check, zero for none at all:
// - setting zero (refreshing turned off): none;
// - otherwise the feed's freshness (FeedFreshnessSeconds, -1 for none) kept within 1 to 60
//   minutes, else the setting;
// - doubled for each check that failed since the last that succeeded, up to 60 minutes;
// - plus chance (0 to 1) times a fifth of it, so that savers started together spread out.
std::chrono::milliseconds RefreshWait(long long feedSeconds, std::chrono::milliseconds setting, unsigned failures,
                                      double chance);

// How long a running saver goes without a successful check of its feed before the overlay says
// how old its figures are: 3 hours, or 3 times the interval between checks when that is
// longer; never when refreshing is off (interval zero).
constexpr std::chrono::hours kStaleAfter{3};
std::chrono::milliseconds StaleAfter(std::chrono::milliseconds interval);

// The overlay's line for figures last confirmed at when (seconds since 1970 UTC), shown at now:
// "Not updated since 14:05" the same day, "Not updated since Nov 3, 14:05" another day of the
// year, "Not updated since Dec 30, 2024, 14:05" before it; in the machine's time zone.
std::string NotUpdatedSince(long long when, long long now);
