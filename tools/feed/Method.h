// The method that turns poll rows into each state's figures. Per poll, one question (by the
// population order, then the two sides' head-to-head, then the larger sample); per pollster
// in a state, its latest poll in the window before the as-of date; an average weighted by
// recency (a half-life), sample size and the pollster's weight, after the optional partisan,
// house-effect and trend adjustments. A state with fewer polls than wanted is blended towards
// its baseline figures shifted by the swing the well-polled states show; one without polls
// takes those figures. Districts of Maine and Nebraska are averaged and filled the same way.
#pragma once

#include "tools/feed/Dates.h"
#include "tools/feed/Districts.h"
#include "tools/feed/PollTable.h"
#include "tools/feed/Pollsters.h"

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
    int maxAgeDays = 14;        // the newest poll may be this many days older than as-of, no more
    std::vector<std::string> populations{"lv", "rv", "v", "a"}; // used, in order of preference
    int minPolls = 3;           // a state with fewer polls is blended towards its estimate
    int minSwingStates = 5;     // fewer states with min-polls polls: no swing
    double tieBand = 0.5;       // margins smaller than this are drawn as ties
    bool houseEffects = false;
    int houseWindowDays = 90;   // the polls a house effect is measured on
    double houseShrinkPolls = 5; // an effect measured on n polls counts n / (n + this)
    bool trend = false;
    double partisanShift = 4;   // points of margin taken off a partisan poll's side
    SPollsterRules pollsters;
};

// A state of the baseline poll document, with the districts the districts file gives it.
struct SBaselineState
{
    std::string name;
    int democrat = 0;
    int republican = 0;
    int votes = 0;
    std::vector<SBaselineDistrict> districts;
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
    std::string pollId;
    std::string questionId;
    std::string population;
    Day start = 0;
    Day end = 0;
    long sampleSize = 0;      // 0 when the table gives none
    double democrat = 0;      // as the poll gave them
    double republican = 0;
    double partisanShift = 0; // margin points added (republican minus democrat) by each adjustment
    double houseShift = 0;
    double trendShift = 0;
    double weight = 0;

    double Adjusted(ESide side) const;
};

// A state or a district as the document gets it.
struct SArea
{
    std::string name;   // "Ohio", "ME-2"
    int votes = 0;
    int democrat = 0;   // whole percent, as written
    int republican = 0;
    double democratShare = 0; // the figures before rounding
    double republicanShare = 0;
    double margin = 0;  // republican minus democrat before rounding, in points
    double pollShare = 0; // 1: the polls alone; 0: estimated without polls; between: blended
    std::vector<SUsedPoll> polls; // the polls averaged, latest first
    std::string source;

    bool Estimated() const { return polls.empty(); }
};

struct SFeedState : SArea
{
    std::vector<SArea> districts;
};

struct SHouseEffect
{
    std::string pollster;
    int polls = 0;     // polls with another pollster's polls of the same place to compare with
    double effect = 0; // margin points, republican minus democrat, after shrinking
};

struct SFeed
{
    std::string date; // "November 4, 2024"
    Day asOf = 0;
    int minor = 0;
    int major = 1;
    std::string baselineDate;
    std::vector<SFeedState> states; // baseline order
    double swing = 0;      // republican-minus-democrat shift of the well-polled states, mean
    int swingStates = 0;   // the states with at least min-polls polls, behind the swing
    bool swingApplied = false;
    int polledStates = 0;
    Day newestPoll = 0;
    // What is not drawn: counted for the report.
    int nationalPolls = 0;
    bool hasNationalAverage = false;
    double nationalMargin = 0;
    int otherDistrictPolls = 0; // districts without a vote of their own in the baseline
    int excludedPolls = 0;      // by the pollster file
    int trendAdjustedPolls = 0;
    std::vector<SHouseEffect> houseEffects; // largest first
};

// Throws CInputError for a place that is neither a state of the baseline, a district
// ("Maine CD-2"), "National" nor empty; when no poll of both sides ended before the as-of
// date; when the newest is older than max-age; and when no state has a poll in the window.
SFeed ComputeFeed(const SPollTable& table, const SBaseline& baseline, const SMethodOptions& options);

// The sign and size of a margin as people write it: "R+2.5", "D+0.4", "even".
std::string MarginText(double margin, int decimals);

} // namespace feed
