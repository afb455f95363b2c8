/*
 * Turns a computed feed into a plain text report: a heading, a row per state with its districts
 * indented below, then the tally and summary lines. ReportText appends one formatted piece after
 * another, and the pass that writes the rows also collects the names of estimated and blended
 * areas for the lists further down. The feed is only read, so the order of its states and
 * districts is the order of the report.
 */
#include "tools/feed/Report.h"

#include "data/format/NarrowLead.h"

#include <cstdarg>
#include <cstdio>

namespace feed
{
namespace
{

// Joins the names with commas; no names give "none", so that a summary line does not end in
// nothing.
std::string List(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

std::string AreaLine(const SArea& area, const char* indent, const SMethodOptions& options,
                     const std::string& democrat, const std::string& republican)
{
    std::string note = IsNarrowLead(area.democrat, area.republican) ? ", narrow" : "";
    // Estimated is tested first, so a row carries at most one of the two notes. With minPolls 5
    // and 3 polls the second reads "blended 3:2", the polls there are against those wanting. The
    // subtraction is unsigned and relies on a blended area having no more polls than minPolls.
    if (area.Estimated())
        note += ", estimated";
    else if (area.pollShare < 1)
        note += Format(", blended %zu:%zu", area.polls.size(), (size_t)options.minPolls - area.polls.size());
    // The indent becomes part of the name, so it is padded within the same 22 characters and a
    // district's figures line up with a state's.
    std::string name = indent + area.name;
    return Format("%-22s %5d %5zu %8s %4d-%-2d  %s%s\n", name.c_str(), area.votes, area.polls.size(),
                  MarginText(area.margin, 1).c_str(), area.democrat, area.republican,
                  Leader(area, democrat, republican).c_str(), note.c_str());
}

} // namespace

// Formats in two passes, one to measure and one to write, so the text can have any length. A
// format that fails gives an empty string.
std::string Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up its argument list, so the writing pass needs a copy taken before
    // it.
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    // The extra 1 is for the terminator, which falls on the string's own closing null; without it
    // the last character would be lost.
    if (length > 0)
        std::vsnprintf(&text[0], (size_t)length + 1, format, again);
    va_end(again);
    return text;
}

STally Tally(const SFeed& feed)
{
    STally tally;
    for (const SFeedState& state : feed.states)
    {
        // A state's votes include those of its districts, which are counted by their own results.
        // With 4 votes and two districts of 1 each, the state's result is added with the remaining
        // 2.
        int atLarge = state.votes;
        for (const SArea& district : state.districts)
        {
            tally.Add(district.democrat, district.republican, district.votes);
            atLarge -= district.votes;
        }
        tally.Add(state.democrat, state.republican, atLarge);
    }
    return tally;
}

// Compares the whole figures, not the margin, so that the name agrees with the two numbers
// AreaLine prints beside it.
std::string Leader(const SArea& area, const std::string& democrat, const std::string& republican)
{
    return area.democrat > area.republican ? democrat : area.republican > area.democrat ? republican : "tied";
}

std::string ReportText(const SFeed& feed, const SMethodOptions& options, const std::string& democrat,
                       const std::string& republican)
{
    // The window ends the day before asOf: 30 days run from asOf - 30 to asOf - 1, both included.
    std::string text = Format("%s against %s as of %s: questions ending %s, half-life %g days; newest poll %s\n",
                              democrat.c_str(), republican.c_str(), feed.date.c_str(),
                              DateRange(options.asOf - options.windowDays, options.asOf - 1).c_str(),
                              options.halfLifeDays, ShortDate(feed.newestPoll, true).c_str());
    // The widths repeat those of AreaLine, whose "%4d-%-2d" fills the 7 characters of "%7s" here.
    text += Format("%-22s %5s %5s %8s %7s  %s\n", "state", "votes", "polls", "margin", "dem-rep", "leader");
    std::vector<std::string> estimated, blended;
    // Sorts the areas by the same tests as AreaLine, so that the lists below agree with the notes
    // in the rows.
    auto add = [&](const SArea& area, const char* indent) {
        text += AreaLine(area, indent, options, democrat, republican);
        if (area.Estimated())
            estimated.push_back(area.name);
        else if (area.pollShare < 1)
            blended.push_back(area.name);
    };
    for (const SFeedState& state : feed.states)
    {
        add(state, "");
        for (const SArea& district : state.districts)
            add(district, "  ");
    }
    STally tally = Tally(feed);
    text += Format("tally: %s %d (narrow %d), %s %d (narrow %d), tied %d\n", democrat.c_str(), tally.democrats,
                   tally.barelyDemocrats, republican.c_str(), tally.republicans, tally.barelyRepublicans, tally.ties);
    text += Format("estimated without polls (%zu): %s\n", estimated.size(), List(estimated).c_str());
    // With a minimum of 1 there is no number of polls between none and enough, so the line would
    // have nothing to list.
    if (options.minPolls > 1)
        text += Format("blended with their estimate, fewer than %d polls (%zu): %s\n", options.minPolls,
                       blended.size(), List(blended).c_str());
    if (feed.swingApplied)
        text += Format("swing of the %d states with at least %d poll%s against the baseline: %s\n", feed.swingStates,
                       options.minPolls, options.minPolls == 1 ? "" : "s", MarginText(feed.swing, 1).c_str());
    else
        text += Format("no swing: %d states have at least %d poll%s, %d wanted (--min-swing-states); estimates are "
                       "the baseline's figures unshifted\n",
                       feed.swingStates, options.minPolls, options.minPolls == 1 ? "" : "s", options.minSwingStates);
    if (options.houseEffects)
    {
        std::string effects;
        // Names at most the first five in the feed's order, while the count printed before them
        // covers all.
        for (size_t i = 0; i < feed.houseEffects.size() && i < 5; ++i)
            effects += Format("%s%s %s (%d polls)", i ? ", " : "", feed.houseEffects[i].pollster.c_str(),
                              MarginText(feed.houseEffects[i].effect, 1).c_str(), feed.houseEffects[i].polls);
        text += Format("house effects of %zu pollsters, the largest: %s\n", feed.houseEffects.size(),
                       effects.empty() ? "none" : effects.c_str());
    }
    if (options.trend)
        text += Format("trend: %d polls moved by the national average's change since they ended\n",
                       feed.trendAdjustedPolls);
    if (!options.pollsters.file.empty())
        text += Format("left out by the pollster file: %d polls\n", feed.excludedPolls);
    // The national margin is shown only when the feed says it has an average; otherwise the text
    // is "none".
    text += Format("set apart, not drawn: %d national polls (average %s), %d polls of other districts\n",
                   feed.nationalPolls, feed.hasNationalAverage ? MarginText(feed.nationalMargin, 1).c_str() : "none",
                   feed.otherDistrictPolls);
    return text;
}

} // namespace feed
