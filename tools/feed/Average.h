// The polls as the method works on them, one question each, and the weighted average of a
// place's polls as of a day. Shared by the method and its adjustments.
#pragma once

#include "tools/feed/Method.h"

#include <deque>
#include <vector>

namespace feed
{

constexpr int kNational = -1;

struct SPreparedPoll
{
    const SPoll* poll = nullptr;
    const SQuestion* question = nullptr;
    int area = kNational; // index of the state or district it is of, or kNational
    uint32_t pollster = 0;
    double weightFactor = 1; // the pollster's weight
    // Margin points (republican minus democrat) added by the adjustments.
    double partisanShift = 0;
    double houseShift = 0;
    double trendShift = 0;

    Day Start() const { return question->start; }
    Day End() const { return question->end; }
    long SampleSize() const { return question->sampleSize; }
    // As the poll gave it.
    double Given(ESide side) const { return question->pct[side]; }
    double Shift() const { return partisanShift + houseShift + trendShift; }
    double Margin() const { return Given(kRepublican) - Given(kDemocrat) + Shift(); }
    // Half of a margin shift goes to one side and comes off the other.
    double Adjusted(ESide side) const { return Given(side) + (side == kDemocrat ? -Shift() / 2 : Shift() / 2); }
};

// A deque: growing never holds two copies, and the polls stay where they are.
using PreparedPolls = std::deque<SPreparedPoll>;

struct SAverage
{
    double democrat = 0;
    double republican = 0;
    struct SWeighted
    {
        const SPreparedPoll* poll;
        double weight;
    };
    std::vector<SWeighted> polls; // each pollster's latest, latest first
};

// Poll and question ids in order: numbers as numbers, other ids as text.
bool IdLess(const std::string& a, const std::string& b);

// The polls that ended in the window before day (from day minus the window to the day
// before), each pollster once with its latest, weighted by recency as of day, sample size and
// the pollster's weight. No polls: an empty average.
SAverage Average(const std::vector<const SPreparedPoll*>& polls, Day day, const SMethodOptions& options);

} // namespace feed
