#include "tools/feed/Method.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace feed
{
namespace
{

// One question of a poll with both sides' figures.
struct SQuestion
{
    const SPollRow* first = nullptr; // the row that names the poll in errors and carries its facts
    double democrat = -1;
    double republican = -1;
    bool headToHead = false;
};

int PopulationRank(const std::string& population)
{
    static const char* const order[] = {"lv", "rv", "v", "a"};
    for (int rank = 0; rank < 4; ++rank)
    {
        if (population == order[rank])
            return rank;
    }
    return 4;
}

// Numbers compare as numbers, other ids as text.
bool IdLess(const std::string& a, const std::string& b)
{
    bool numbers = !a.empty() && !b.empty() && a.find_first_not_of("0123456789") == std::string::npos &&
                   b.find_first_not_of("0123456789") == std::string::npos;
    if (numbers && a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// The question a poll is counted with: the head-to-head first, then the population, then the
// larger sample, then the first question.
bool Preferred(const SQuestion& a, const SQuestion& b)
{
    if (a.headToHead != b.headToHead)
        return a.headToHead;
    int rankA = PopulationRank(a.first->population), rankB = PopulationRank(b.first->population);
    if (rankA != rankB)
        return rankA < rankB;
    if (a.first->sampleSize != b.first->sampleSize)
        return a.first->sampleSize > b.first->sampleSize;
    return IdLess(a.first->questionId, b.first->questionId);
}

// A pollster's poll counted: the latest to end, then to start, then the larger, then the
// first.
bool Later(const SQuestion& a, const SQuestion& b)
{
    if (a.first->end != b.first->end)
        return a.first->end > b.first->end;
    if (a.first->start != b.first->start)
        return a.first->start > b.first->start;
    if (a.first->sampleSize != b.first->sampleSize)
        return a.first->sampleSize > b.first->sampleSize;
    return IdLess(a.first->pollId, b.first->pollId);
}

std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = (char)std::tolower((unsigned char)c);
    return lower;
}

bool IsDistrict(const std::string& state)
{
    size_t at = state.rfind(" CD-");
    return at != std::string::npos && at + 4 < state.size() &&
           state.find_first_not_of("0123456789", at + 4) == std::string::npos;
}

// Whole percentages of a pair: rounded, unless the two would then add up past 100, when both
// are rounded down.
void WholePercents(double democrat, double republican, int& wholeDemocrat, int& wholeRepublican)
{
    democrat = std::min(100.0, std::max(0.0, democrat));
    republican = std::min(100.0, std::max(0.0, republican));
    wholeDemocrat = (int)std::lround(democrat);
    wholeRepublican = (int)std::lround(republican);
    if (wholeDemocrat + wholeRepublican > 100)
    {
        wholeDemocrat = (int)std::floor(democrat);
        wholeRepublican = (int)std::floor(republican);
    }
}

// The weighted average of the pollsters' latest polls; fills polls, democrat, republican.
void Average(std::vector<const SQuestion*> questions, const SMethodOptions& options, std::vector<SUsedPoll>& polls,
             double& democrat, double& republican)
{
    std::map<std::string, const SQuestion*> latest;
    for (const SQuestion* question : questions)
    {
        const SQuestion*& kept = latest[question->first->pollster];
        if (!kept || Later(*question, *kept))
            kept = question;
    }
    double weights = 0, democrats = 0, republicans = 0;
    polls.clear();
    for (const auto& entry : latest)
    {
        const SPollRow& row = *entry.second->first;
        double age = (double)(options.asOf - row.end);
        long sample = row.sampleSize > 0 ? row.sampleSize : options.defaultSample;
        sample = std::min(sample, options.sampleCap);
        double weight = std::pow(0.5, age / options.halfLifeDays) * std::sqrt((double)sample);
        SUsedPoll poll{row.pollster, row.start, row.end, row.sampleSize, entry.second->democrat,
                       entry.second->republican, weight};
        polls.push_back(poll);
        weights += weight;
        democrats += weight * poll.democrat;
        republicans += weight * poll.republican;
    }
    std::sort(polls.begin(), polls.end(), [](const SUsedPoll& a, const SUsedPoll& b) {
        if (a.end != b.end)
            return a.end > b.end;
        return a.pollster < b.pollster;
    });
    democrat = weights > 0 ? democrats / weights : 0;
    republican = weights > 0 ? republicans / weights : 0;
}

} // namespace

std::string MarginText(double margin, int decimals)
{
    char text[32];
    double shown = std::fabs(margin);
    std::snprintf(text, sizeof text, "%.*f", decimals, shown);
    if (std::strtod(text, nullptr) == 0)
        return "even";
    return std::string(margin > 0 ? "R+" : "D+") + text;
}

SFeed ComputeFeed(const SPollTable& table, const SBaseline& baseline, const SMethodOptions& options)
{
    std::map<std::string, size_t> stateIndex; // lower-case name -> baseline index
    for (size_t i = 0; i < baseline.states.size(); ++i)
        stateIndex[Lower(baseline.states[i].name)] = i;

    // Questions with both sides, each checked for its state.
    std::map<std::string, SQuestion> questions; // "poll/question" in table order of first rows
    for (const SPollRow& row : table.rows)
    {
        std::string lower = Lower(row.state);
        if (!row.state.empty() && lower != "national" && !IsDistrict(row.state) && stateIndex.count(lower) == 0)
            throw CInputError(*row.file + ":" + std::to_string(row.line) + ": the state \"" + row.state +
                              "\" is not a state of the map, a district (Maine CD-2) or National");
        std::string key = *row.file + "\n" + row.pollId + "/" + row.questionId;
        SQuestion& question = questions[key];
        if (!question.first)
        {
            question.first = &row;
            auto count = table.candidatesPerQuestion.find(row.pollId + "/" + row.questionId);
            question.headToHead = count != table.candidatesPerQuestion.end() && count->second == 2;
        }
        double& pct = row.side == ESide::Democrat ? question.democrat : question.republican;
        if (pct < 0)
            pct = row.pct; // a side named twice in one question counts once
    }

    // One question per poll, among those in the window.
    std::map<std::string, const SQuestion*> polls; // file + poll id
    bool anyBothSides = false;
    for (const auto& entry : questions)
    {
        const SQuestion& question = entry.second;
        if (question.democrat < 0 || question.republican < 0)
            continue;
        anyBothSides = true;
        const SPollRow& row = *question.first;
        if (row.end >= options.asOf || row.end < options.asOf - options.windowDays)
            continue;
        const SQuestion*& kept = polls[*row.file + "\n" + row.pollId];
        if (!kept || Preferred(question, *kept))
            kept = &question;
    }
    if (!anyBothSides)
    {
        const SPollRow& row = table.rows.front();
        throw CInputError(*row.file + ": no poll asks about both sides");
    }

    // By state; national polls and districts are set apart.
    std::vector<std::vector<const SQuestion*>> byState(baseline.states.size());
    std::vector<const SQuestion*> national;
    SFeed feed;
    for (const auto& entry : polls)
    {
        const std::string& state = entry.second->first->state;
        std::string lower = Lower(state);
        if (state.empty() || lower == "national")
            national.push_back(entry.second);
        else if (IsDistrict(state))
            ++feed.districtPolls;
        else
            byState[stateIndex[lower]].push_back(entry.second);
    }
    feed.date = LongDate(options.asOf);
    feed.minor = baseline.minor;
    feed.major = baseline.major;
    feed.nationalPolls = (int)national.size();
    if (!national.empty())
    {
        std::vector<SUsedPoll> used;
        double democrat, republican;
        Average(national, options, used, democrat, republican);
        feed.nationalMargin = republican - democrat;
    }

    // The polled states first: their shift against the baseline makes the swing.
    double shifts = 0;
    feed.states.resize(baseline.states.size());
    for (size_t i = 0; i < baseline.states.size(); ++i)
    {
        const SBaselineState& base = baseline.states[i];
        SFeedState& state = feed.states[i];
        state.name = base.name;
        state.votes = base.votes;
        if (byState[i].empty())
            continue;
        double democrat, republican;
        Average(byState[i], options, state.polls, democrat, republican);
        WholePercents(democrat, republican, state.democrat, state.republican);
        state.margin = republican - democrat;
        shifts += state.margin - (base.republican - base.democrat);
        ++feed.polledStates;
        Day first = state.polls.front().start, last = state.polls.front().end;
        for (const SUsedPoll& poll : state.polls)
        {
            first = std::min(first, poll.start);
            last = std::max(last, poll.end);
        }
        size_t count = state.polls.size();
        state.source = (count == 1 ? std::string("1 poll, ") : "Average of " + std::to_string(count) + " polls, ") +
                       DateRange(first, last);
    }
    feed.swing = feed.polledStates > 0 ? shifts / feed.polledStates : 0;

    for (size_t i = 0; i < baseline.states.size(); ++i)
    {
        SFeedState& state = feed.states[i];
        if (!byState[i].empty())
            continue;
        const SBaselineState& base = baseline.states[i];
        state.estimated = true;
        WholePercents(base.democrat - feed.swing / 2, base.republican + feed.swing / 2, state.democrat,
                      state.republican);
        state.margin = (base.republican - base.democrat) + feed.swing;
        state.source = "No polls; the " + baseline.date + " figures shifted by the polled states' swing, " +
                       MarginText(feed.swing, 1);
    }
    return feed;
}

} // namespace feed
