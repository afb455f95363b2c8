/*
 * Measures two corrections on the polls and writes them into the polls' own shift fields. The
 * house effects are taken from margins with the shifts already present, and the trend from
 * averages of adjusted percentages, so whichever runs second works on what the first has moved. In
 * both windows the as-of day is out and the earliest day is in.
 */
#include "tools/feed/Adjustments.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace feed
{
namespace
{

struct SSum
{
    double margins = 0;
    int polls = 0;
};

} // namespace

std::vector<SHouseEffect> ApplyHouseEffects(PreparedPolls& polls, const SPollTable& table,
                                            const SMethodOptions& options)
{
    auto inWindow = [&options](const SPreparedPoll& poll) {
        return poll.End() < options.asOf && poll.End() >= options.asOf - options.houseWindowDays;
    };
    std::map<int, SSum> byPlace;
    std::map<std::pair<int, uint32_t>, SSum> byPlaceAndPollster;
    for (const SPreparedPoll& poll : polls)
    {
        if (!inWindow(poll))
            continue;
        for (SSum* sum : {&byPlace[poll.area], &byPlaceAndPollster[{poll.area, poll.pollster}]})
        {
            sum->margins += poll.Margin();
            ++sum->polls;
        }
    }
    std::map<uint32_t, SSum> differences; // per pollster
    for (const SPreparedPoll& poll : polls)
    {
        if (!inWindow(poll))
            continue;
        const SSum& place = byPlace[poll.area];
        const SSum& own = byPlaceAndPollster[{poll.area, poll.pollster}];
        // A poll in a place no other pollster polled has nothing to be measured against, so it
        // adds neither to the sum nor to n.
        int others = place.polls - own.polls;
        if (others == 0)
            continue;
        SSum& difference = differences[poll.pollster];
        // An own margin of 4 against others of 1 and 3 gives 4 - 2 = 2. Were that the only poll
        // and houseShrinkPolls 3, the effect would be 2 / (1 + 3) = 0.5 and the shift -0.5.
        difference.margins += poll.Margin() - (place.margins - own.margins) / others;
        ++difference.polls;
    }
    std::vector<SHouseEffect> effects;
    std::map<uint32_t, double> effectOf;
    for (const auto& entry : differences)
    {
        // The mean difference times n / (n + k).
        double effect = entry.second.margins / (entry.second.polls + options.houseShrinkPolls);
        effects.push_back({table.pollsters[entry.first], entry.second.polls, effect});
        effectOf[entry.first] = effect;
    }
    // Polls outside the house window are moved too, if their pollster has an effect.
    for (SPreparedPoll& poll : polls)
    {
        auto found = effectOf.find(poll.pollster);
        if (found != effectOf.end())
            poll.houseShift = -found->second;
    }
    std::stable_sort(effects.begin(), effects.end(), [](const SHouseEffect& a, const SHouseEffect& b) {
        return std::fabs(a.effect) > std::fabs(b.effect);
    });
    return effects;
}

int ApplyTrend(PreparedPolls& polls, const SMethodOptions& options)
{
    std::vector<const SPreparedPoll*> national;
    for (const SPreparedPoll& poll : polls)
    {
        if (poll.area == kNational)
            national.push_back(&poll);
    }
    std::map<Day, std::optional<double>> averages;
    // Polls that end on the same day share one average. The kept values stay right during the loop
    // below because it shifts no national poll.
    auto averageOn = [&](Day day) {
        auto found = averages.find(day);
        if (found != averages.end())
            return found->second;
        SAverage average = Average(national, day, options);
        std::optional<double> margin;
        if (!average.polls.empty())
            margin = average.republican - average.democrat;
        return averages[day] = margin;
    };
    std::optional<double> now = averageOn(options.asOf);
    if (!now)
        return 0;
    int moved = 0;
    for (SPreparedPoll& poll : polls)
    {
        if (poll.area == kNational || poll.End() >= options.asOf || poll.End() < options.asOf - options.windowDays)
            continue;
        // An average leaves out polls that end on its own day, so the next day is asked for to
        // count national polls that ended together with this one.
        std::optional<double> then = averageOn(poll.End() + 1);
        if (!then)
            continue;
        poll.trendShift = *now - *then;
        ++moved;
    }
    return moved;
}

} // namespace feed
