/*
 * Reduces a place's polls to one per pollster and averages their adjusted percentages with weights
 * that fall with age and grow with sample size. One ordering of polls decides both which poll of a
 * pollster is kept and the order of summing. The result points into the caller's polls, which must
 * outlive it.
 */
#include "tools/feed/Average.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace feed
{
namespace
{

// A pollster's poll counted: the latest to end, then to start, then the larger, then the
// later id, then the first table.
bool Later(const SPreparedPoll& a, const SPreparedPoll& b)
{
    if (a.End() != b.End())
        return a.End() > b.End();
    if (a.Start() != b.Start())
        return a.Start() > b.Start();
    if (a.SampleSize() != b.SampleSize())
        return a.SampleSize() > b.SampleSize();
    if (a.poll->id != b.poll->id)
        return IdLess(b.poll->id, a.poll->id);
    return a.poll->table < b.poll->table;
}

} // namespace

bool IdLess(const std::string& a, const std::string& b)
{
    // Ids made of digits alone are compared by length first, so "9" comes before "10" without a
    // conversion that could overflow. If either id has another character, both are compared as
    // text.
    bool numbers = !a.empty() && !b.empty() && a.find_first_not_of("0123456789") == std::string::npos &&
                   b.find_first_not_of("0123456789") == std::string::npos;
    if (numbers && a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

SAverage Average(const std::vector<const SPreparedPoll*>& polls, Day day, const SMethodOptions& options)
{
    std::unordered_map<uint32_t, const SPreparedPoll*> latest;
    for (const SPreparedPoll* poll : polls)
    {
        if (poll->End() >= day || poll->End() < day - options.windowDays)
            continue;
        // A pollster's first poll finds a new null entry here; the reference lets the line below
        // fill or replace it in place.
        const SPreparedPoll*& kept = latest[poll->pollster];
        if (!kept || Later(*poll, *kept))
            kept = poll;
    }
    SAverage average;
    for (const auto& entry : latest)
    {
        const SPreparedPoll& poll = *entry.second;
        double age = (double)(day - poll.End());
        long sample = poll.SampleSize() > 0 ? poll.SampleSize() : options.defaultSample;
        sample = std::min(sample, options.sampleCap);
        // A poll exactly one half-life old with a sample of 400 and a factor of 1 weighs 0.5 * 20
        // = 10. The root makes four times the sample count only double.
        double weight = std::pow(0.5, age / options.halfLifeDays) * std::sqrt((double)sample) * poll.weightFactor;
        average.polls.push_back({&poll, weight});
    }
    // The same order whatever the hash order was, so that sums and output are the same bytes.
    std::sort(average.polls.begin(), average.polls.end(), [](const SAverage::SWeighted& a, const SAverage::SWeighted& b) {
        return Later(*a.poll, *b.poll) || (!Later(*b.poll, *a.poll) && a.poll->pollster < b.poll->pollster);
    });
    double weights = 0, democrats = 0, republicans = 0;
    for (const SAverage::SWeighted& weighted : average.polls)
    {
        weights += weighted.weight;
        democrats += weighted.weight * weighted.poll->Adjusted(kDemocrat);
        republicans += weighted.weight * weighted.poll->Adjusted(kRepublican);
    }
    // Without any weight both percentages stay 0, so a caller tells an empty average by its list
    // of polls.
    if (weights > 0)
    {
        average.democrat = democrats / weights;
        average.republican = republicans / weights;
    }
    return average;
}

} // namespace feed
