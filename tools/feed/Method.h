// The method that turns poll rows into each state's figures. Per state: the questions that
// ended within the window before the as-of date; one question per poll (the two sides'
// head-to-head first, then likely voters before registered voters before voters before
// adults); each pollster's latest poll; an average weighted by recency (a half-life) and by
// sample size. A state without polls keeps the baseline's figures shifted by the swing the
// polled states show against the baseline.
#pragma once

#include "tools/feed/Dates.h"
#include "tools/feed/PollTable.h"

#include <string>
#include <vector>

namespace feed
{

struct SMethodOptions
{
    Day asOf = 0;
    int windowDays = 28;        // questions ending from as-of minus this many days to the day before as-of
    double halfLifeDays = 7;    // a poll this many days older weighs half as much
    long sampleCap = 5000;      // samples above this weigh as this (a huge online panel is not 10 polls)
    long defaultSample = 600;   // the sample a poll without one is weighed as
};

// A state of the baseline poll document.
struct SBaselineState
{
    std::string name;
    int democrat = 0;
    int republican = 0;
    int votes = 0;
};

struct SBaseline
{
    std::string path;
    std::string date;
    int minor = 0;
    int major = 1;
    std::vector<SBaselineState> states; // document order
};

// One poll as the average uses it.
struct SUsedPoll
{
    std::string pollster;
    Day start = 0;
    Day end = 0;
    long sampleSize = 0;
    double democrat = 0;
    double republican = 0;
    double weight = 0;
};

struct SFeedState
{
    std::string name;
    int votes = 0;
    int democrat = 0;   // whole percent, as written
    int republican = 0;
    double margin = 0;  // republican minus democrat before rounding, in points
    bool estimated = false;
    std::vector<SUsedPoll> polls; // the polls averaged, latest first
    std::string source;
};

struct SFeed
{
    std::string date; // "November 4, 2024"
    int minor = 0;
    int major = 1;
    std::vector<SFeedState> states; // baseline order
    double swing = 0;               // republican-minus-democrat shift of the polled states, mean
    int polledStates = 0;
    // What is not a state: counted for the report, never drawn.
    int nationalPolls = 0;
    double nationalMargin = 0; // weighted as a state would be; 0 without national polls
    int districtPolls = 0;
};

// Throws CInputError for a row whose state is neither a state of the baseline, a district
// ("Maine CD-2"), "National" nor empty, and when no question asks about both sides.
SFeed ComputeFeed(const SPollTable& table, const SBaseline& baseline, const SMethodOptions& options);

// The sign and size of a margin as people write it: "R+2.5", "D+0.4", "even".
std::string MarginText(double margin, int decimals);

} // namespace feed
