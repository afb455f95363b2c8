/*
 * Works out the figures of every state and district from a table of polls and a baseline result.
 * ComputeFeed runs one CFeedMaker, which selects the polls that can count, refuses a stale table,
 * applies the optional house and trend adjustments, averages the polls of each place and finally
 * blends thin averages with the baseline moved by the polled states' swing. The steps hand their
 * results on through m_prepared, m_averages and m_feed, so their order is fixed. Unusable input
 * throws CInputError and no partial feed is returned.
 */
#include "tools/feed/Method.h"

#include "tools/feed/Adjustments.h"
#include "tools/feed/Average.h"
#include "tools/feed/Names.h"
#include "tools/feed/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace feed
{
namespace
{

// Marks a district that is well named but not in the baseline. It shares an int with place indices
// and kNational, so it must stay negative and differ from kNational.
constexpr int kOtherDistrict = -2;

// The baseline's states and then their districts, as one list of places that polls are of.
struct SPlaces
{
    struct SPlace
    {
        size_t state = 0;
        int district = -1; // index in the state's districts, -1 for the state itself
    };
    std::vector<SPlace> places;
    std::map<std::string, int> byName; // folded table names
};

// Lists all states first and then all districts. A place's position in this list is its identity
// from here on: byName, a prepared poll's area, byPlace and m_averages all use the same index.
SPlaces Places(const SBaseline& baseline)
{
    SPlaces places;
    std::string folded;
    for (size_t i = 0; i < baseline.states.size(); ++i)
    {
        FoldName(baseline.states[i].name, folded);
        places.byName[folded] = (int)places.places.size();
        places.places.push_back({i, -1});
    }
    for (size_t i = 0; i < baseline.states.size(); ++i)
    {
        for (size_t d = 0; d < baseline.states[i].districts.size(); ++d)
        {
            FoldName(baseline.states[i].districts[d].tableName, folded);
            places.byName[folded] = (int)places.places.size();
            places.places.push_back({i, (int)d});
        }
    }
    return places;
}

// The place of each of the table's place names: an index of places, kNational or
// kOtherDistrict; throws for a name that is none of them, at the first poll of it.
std::vector<int> ClassifyPlaces(const SPollTable& table, const SPlaces& places)
{
    // Each distinct name is classified once, and polls refer to it by index. An unknown name is
    // only noted at first; the error waits for a poll that uses it, so that the message can give
    // that poll's line.
    std::vector<int> kinds(table.places.size(), 0);
    std::vector<bool> known(table.places.size(), false);
    std::string folded, state;
    int number;
    for (size_t i = 0; i < table.places.size(); ++i)
    {
        FoldName(table.places[i], folded);
        // The baseline is searched first, so a district it contains is never taken for
        // kOtherDistrict.
        auto found = places.byName.find(folded);
        if (found != places.byName.end())
            kinds[i] = found->second;
        else if (folded.empty() || folded == "national")
            kinds[i] = kNational;
        else if (SplitDistrictName(table.places[i], state, number))
            kinds[i] = kOtherDistrict;
        else
            continue;
        known[i] = true;
    }
    for (const SPoll& poll : table.polls)
    {
        if (!known[poll.place])
            throw CInputError(table.Where(poll, poll.line) + ": the state \"" + table.places[poll.place] +
                              "\" is not a state of the map, a district (Maine CD-2) or National");
    }
    return kinds;
}

// The question a poll is counted with: the population earliest in the order, then the two
// sides' head-to-head, then the larger sample, then the first id.
const SQuestion* ChosenQuestion(const SPollTable& table, const SPoll& poll, const std::vector<int>& populationRank)
{
    const SQuestion* best = nullptr;
    // A poll's questions form a linked list of indices into the table, ended by kNone.
    for (uint32_t at = poll.firstQuestion; at != kNone; at = table.questions[at].next)
    {
        const SQuestion& question = table.questions[at];
        // A rank of -1 means the population is not among those the options accept.
        if (!question.NamesBothSides() || populationRank[question.population] < 0)
            continue;
        if (!best)
        {
            best = &question;
            continue;
        }
        int rank = populationRank[question.population], bestRank = populationRank[best->population];
        // The first criterion on which the two differ decides, and later ones are not looked at:
        // rank 0 with a sample of 600 beats rank 1 with 2000. Comparing ids last keeps the choice
        // independent of the order of the questions.
        if (rank != bestRank ? rank < bestRank
            : question.otherCandidates != best->otherCandidates ? !question.otherCandidates
            : question.sampleSize != best->sampleSize ? question.sampleSize > best->sampleSize
                                                       : IdLess(question.id, best->id))
            best = &question;
    }
    // Null when no question qualifies; Prepare then skips the poll.
    return best;
}

std::string DateText(Day day)
{
    return LongDate(day) + " (" + IsoDate(day) + ")";
}

std::string PollsText(const std::vector<SUsedPoll>& polls)
{
    // The list must not be empty. Earliest start and latest end are found separately, so the range
    // can be wider than any one poll.
    Day first = polls.front().start, last = polls.front().end;
    for (const SUsedPoll& poll : polls)
    {
        first = std::min(first, poll.start);
        last = std::max(last, poll.end);
    }
    size_t count = polls.size();
    return (count == 1 ? std::string("1 poll, ") : "Average of " + std::to_string(count) + " polls, ") +
           DateRange(first, last);
}

struct SEstimate
{
    double democrat = 0;
    double republican = 0;
};

// Works for a single Make call, which moves the result out. It keeps references to the table,
// baseline and options, and prepared polls point into the table, so all three must outlive it.
class CFeedMaker
{
public:
    CFeedMaker(const SPollTable& table, const SBaseline& baseline, const SMethodOptions& options)
        : m_table(table), m_baseline(baseline), m_options(options), m_places(Places(baseline))
    {
    }

    SFeed Make()
    {
        Prepare();
        CheckFreshness();
        // Both adjustments change the prepared polls in place, so they have to run before Average.
        // The trend comes second and therefore receives polls that already carry their house
        // shifts.
        if (m_options.houseEffects)
            m_feed.houseEffects = ApplyHouseEffects(m_prepared, m_table, m_options);
        if (m_options.trend)
            m_feed.trendAdjustedPolls = ApplyTrend(m_prepared, m_options);
        Average();
        Estimate();
        return std::move(m_feed);
    }

private:
    // One prepared poll per poll with a usable question that can count (one that ended in the
    // window, or the longer spans the adjustments look at); pollsters left out by the pollster
    // file counted and dropped. The newest poll before the as-of date is noted on the way.
    void Prepare()
    {
        // The furthest back any step needs to look. With a window of 30 days, a house window of 50
        // and the trend on, it is the largest of 30, 50 and 60.
        int span = m_options.windowDays;
        if (m_options.houseEffects)
            span = std::max(span, m_options.houseWindowDays);
        if (m_options.trend)
            span = std::max(span, 2 * m_options.windowDays); // the national average as of the oldest poll's end
        bool anyBeforeAsOf = false;
        std::vector<int> kinds = ClassifyPlaces(m_table, m_places);
        std::vector<int> populationRank(m_table.populations.size(), -1);
        for (size_t i = 0; i < m_table.populations.size(); ++i)
        {
            auto found = std::find(m_options.populations.begin(), m_options.populations.end(), m_table.populations[i]);
            // The position in the options' list is the rank, so an earlier population is
            // preferred.
            if (found != m_options.populations.end())
                populationRank[i] = (int)(found - m_options.populations.begin());
        }
        // Looked up once per pollster rather than once per poll; null means no rule applies.
        std::vector<const SPollsterRule*> rules(m_table.pollsters.size());
        for (size_t i = 0; i < rules.size(); ++i)
            rules[i] = m_options.pollsters.Find(m_table.foldedPollsters[i]);
        for (const SPoll& poll : m_table.polls)
        {
            const SQuestion* question = ChosenQuestion(m_table, poll, populationRank);
            if (!question)
                continue;
            int kind = kinds[poll.place];
            // The as-of day itself is outside the window. With as-of day 100 and a window of 14,
            // ends from day 86 to day 99 count.
            bool inWindow = question->end < m_options.asOf && question->end >= m_options.asOf - m_options.windowDays;
            // Polls dropped here or by a pollster rule are counted only if they fall in the
            // window. Both exits come before the newest poll is noted, so such polls cannot make
            // an old table look fresh.
            if (kind == kOtherDistrict)
            {
                m_feed.otherDistrictPolls += inWindow;
                continue;
            }
            const SPollsterRule* rule = rules[poll.pollster];
            if (rule && (rule->exclude || rule->weight == 0))
            {
                m_feed.excludedPolls += inWindow;
                continue;
            }
            if (question->end >= m_options.asOf)
                continue;
            // Noted before the span test below, so a table holding nothing but old polls reaches
            // CheckFreshness and gets the message about its age. The flag lets the first poll set
            // the date without comparing it to the initial value.
            if (!anyBeforeAsOf || question->end > m_feed.newestPoll)
                m_feed.newestPoll = question->end;
            anyBeforeAsOf = true;
            if (question->end < m_options.asOf - span)
                continue;
            SPreparedPoll prepared;
            prepared.poll = &poll;
            prepared.question = question;
            prepared.area = kind;
            prepared.pollster = poll.pollster;
            if (rule)
            {
                prepared.weightFactor = rule->weight;
                // A positive shift favours the republican side, so with a positive option a
                // democratic pollster's figures move toward the republicans and a republican one's
                // the other way. A negative partisan value means no side and no shift.
                if (rule->partisan >= 0)
                    prepared.partisanShift = rule->partisan == kDemocrat ? m_options.partisanShift : -m_options.partisanShift;
            }
            m_prepared.push_back(prepared);
        }
        if (!anyBeforeAsOf)
            throw CInputError("no poll of both sides ended before " + DateText(m_options.asOf) +
                              ": nothing to publish (is --as-of right?)");
    }

    // A table that stopped being updated is not published as today's map.
    void CheckFreshness()
    {
        long age = m_options.asOf - m_feed.newestPoll;
        // An age equal to the limit still passes. The age is at least 1, because only polls that
        // ended before the as-of date were noted.
        if (age > m_options.maxAgeDays)
            throw CInputError("the newest poll ended " + DateText(m_feed.newestPoll) + ", " + std::to_string(age) +
                              " days before " + DateText(m_options.asOf) + ", more than --max-age " +
                              std::to_string(m_options.maxAgeDays) + ": the table is not being updated");
    }

    // Each place's average of its polls; the swing of the well-polled states.
    void Average()
    {
        std::vector<std::vector<const SPreparedPoll*>> byPlace(m_places.places.size());
        std::vector<const SPreparedPoll*> national;
        for (const SPreparedPoll& poll : m_prepared)
            (poll.area == kNational ? national : byPlace[(size_t)poll.area]).push_back(&poll);

        // The qualifier is needed: inside the class, plain Average would name this method.
        SAverage nationalAverage = feed::Average(national, m_options.asOf, m_options);
        // The prepared polls can reach back further than the window, so those inside it are
        // counted separately.
        for (const SPreparedPoll* poll : national)
            m_feed.nationalPolls += poll->End() >= m_options.asOf - m_options.windowDays;
        m_feed.hasNationalAverage = !nationalAverage.polls.empty();
        m_feed.nationalMargin = nationalAverage.republican - nationalAverage.democrat;

        m_feed.date = LongDate(m_options.asOf);
        m_feed.asOf = m_options.asOf;
        m_feed.minor = m_baseline.minor;
        m_feed.major = m_baseline.major;
        m_feed.baselineDate = m_baseline.date;
        // States and districts get their full size here, before the loop below calls Area, which
        // returns references into these vectors.
        m_feed.states.resize(m_baseline.states.size());
        for (size_t i = 0; i < m_baseline.states.size(); ++i)
        {
            const SBaselineState& base = m_baseline.states[i];
            SFeedState& state = m_feed.states[i];
            state.name = base.name;
            state.votes = base.votes;
            state.districts.resize(base.districts.size());
            for (size_t d = 0; d < base.districts.size(); ++d)
            {
                state.districts[d].name = base.districts[d].name;
                state.districts[d].votes = base.districts[d].votes;
            }
        }
        m_averages.resize(m_places.places.size());
        double shifts = 0;
        for (size_t i = 0; i < m_places.places.size(); ++i)
        {
            SArea& area = Area(i);
            SAverage average = feed::Average(byPlace[i], m_options.asOf, m_options);
            // Keeps the polls that the average reports along with their final weights, which need
            // not be all those prepared for the place.
            for (const SAverage::SWeighted& weighted : average.polls)
                area.polls.push_back(UsedPoll(*weighted.poll, weighted.weight));
            m_averages[i] = {average.democrat, average.republican};
            // Districts keep their average but do not count as polled states or contribute to the
            // swing.
            if (m_places.places[i].district >= 0 || area.polls.empty())
                continue;
            ++m_feed.polledStates;
            // A thinly polled state counts as polled but is kept out of the swing, where a single
            // odd poll would weigh too much.
            if ((int)area.polls.size() >= m_options.minPolls)
            {
                const SBaselineState& base = m_baseline.states[m_places.places[i].state];
                // How far the state's margin moved from the baseline, positive toward the
                // republicans: polls at R+3 against a baseline of D+1 add 4.
                shifts += (average.republican - average.democrat) - (base.republican - base.democrat);
                ++m_feed.swingStates;
            }
        }
        if (m_feed.polledStates == 0)
            throw CInputError("no state has a poll that ended from " + IsoDate(m_options.asOf - m_options.windowDays) +
                              " to " + IsoDate(m_options.asOf - 1) + " (--window " +
                              std::to_string(m_options.windowDays) + " before --as-of " + IsoDate(m_options.asOf) +
                              "): nothing to publish");
        // The second test matters when the option asks for 0 states: without any measured state
        // there is no swing to apply.
        m_feed.swingApplied = m_feed.swingStates >= m_options.minSwingStates && m_feed.swingStates > 0;
        // A plain mean, so each state counts the same whatever its electoral votes. It is recorded
        // even when too few states were measured to apply it.
        m_feed.swing = m_feed.swingStates > 0 ? shifts / m_feed.swingStates : 0;
    }

    // Every place's figures: its polls, blended with its estimate when they are few, or the
    // estimate alone.
    void Estimate()
    {
        double swing = m_feed.swingApplied ? m_feed.swing : 0;
        std::string estimate = "the " + m_baseline.date + " figures" +
                               (m_feed.swingApplied ? " shifted by the polled states' swing, " + MarginText(swing, 1)
                                                    : std::string());
        for (size_t i = 0; i < m_places.places.size(); ++i)
        {
            SArea& area = Area(i);
            const SPlaces::SPlace& place = m_places.places[i];
            const SBaselineState& state = m_baseline.states[place.state];
            SEstimate base;
            if (place.district < 0)
                base = {(double)state.democrat, (double)state.republican};
            else
                base = {state.districts[(size_t)place.district].democrat, state.districts[(size_t)place.district].republican};
            // Half goes to each side, so the margin moves by the full swing and the sum stays the
            // same: 50 to 48 with a swing of 2 becomes 49 to 49.
            base.democrat -= swing / 2;
            base.republican += swing / 2;
            int polls = (int)area.polls.size();
            // The share grows with the number of polls up to 1. With a minimum of 5, two polls
            // count for 0.4 and the baseline for 0.6; without polls the share is 0 and the
            // baseline stands alone.
            area.pollShare = std::min(1.0, (double)polls / m_options.minPolls);
            area.democratShare = area.pollShare * m_averages[i].democrat + (1 - area.pollShare) * base.democrat;
            area.republicanShare = area.pollShare * m_averages[i].republican + (1 - area.pollShare) * base.republican;
            area.margin = area.republicanShare - area.democratShare;
            // The whole figures come from the unrounded shares, while the margin above keeps its
            // fraction.
            SWholeFigures whole = WholeFigures(area.democratShare, area.republicanShare, m_options.tieBand);
            area.democrat = whole.democrat;
            area.republican = whole.republican;
            if (polls == 0)
                area.source = "No polls; " + estimate;
            else if (polls < m_options.minPolls)
                area.source = PollsText(area.polls) + ", blended " + std::to_string(polls) + ":" +
                              std::to_string(m_options.minPolls - polls) + " with " + estimate;
            else
                area.source = PollsText(area.polls);
        }
    }

    // The one mapping from a place index to its entry in the feed. It is valid only after Average
    // has sized the states and their districts.
    SArea& Area(size_t place)
    {
        const SPlaces::SPlace& at = m_places.places[place];
        SFeedState& state = m_feed.states[at.state];
        return at.district < 0 ? static_cast<SArea&>(state) : state.districts[(size_t)at.district];
    }

    // The shifts are stored beside the poll's given figures rather than added in, so
    // SUsedPoll::Adjusted can combine them later and a report can show both. The weight comes from
    // the average, not from the prepared poll.
    SUsedPoll UsedPoll(const SPreparedPoll& prepared, double weight) const
    {
        SUsedPoll used;
        used.pollster = m_table.pollsters[prepared.pollster];
        used.pollId = prepared.poll->id;
        used.questionId = prepared.question->id;
        used.population = m_table.populations[prepared.question->population];
        used.start = prepared.Start();
        used.end = prepared.End();
        used.sampleSize = prepared.SampleSize();
        used.democrat = prepared.Given(kDemocrat);
        used.republican = prepared.Given(kRepublican);
        used.partisanShift = prepared.partisanShift;
        used.houseShift = prepared.houseShift;
        used.trendShift = prepared.trendShift;
        used.weight = weight;
        return used;
    }

    const SPollTable& m_table;
    const SBaseline& m_baseline;
    const SMethodOptions& m_options;
    SPlaces m_places;
    PreparedPolls m_prepared;
    std::vector<SEstimate> m_averages; // per place, of its polls alone
    SFeed m_feed;
};

} // namespace

double SUsedPoll::Adjusted(ESide side) const
{
    // The shifts add up and are split between the sides, so the margin changes by their whole sum:
    // 48 to 46 with a total shift of 3 becomes 46.5 to 47.5.
    double shift = partisanShift + houseShift + trendShift;
    return side == kDemocrat ? democrat - shift / 2 : republican + shift / 2;
}

std::string MarginText(double margin, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(margin));
    // Tests the printed digits rather than the margin, so that no "R+0.0" appears: at one decimal
    // 0.04 reads "even" and 0.06 reads "R+0.1".
    if (std::strtod(text, nullptr) == 0)
        return "even";
    // The number was printed without its sign; the letter carries it.
    return std::string(margin > 0 ? "R+" : "D+") + text;
}

SFeed ComputeFeed(const SPollTable& table, const SBaseline& baseline, const SMethodOptions& options)
{
    return CFeedMaker(table, baseline, options).Make();
}

} // namespace feed
