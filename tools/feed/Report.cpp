#include "tools/feed/Report.h"

#include "scene/NarrowLead.h"

#include <cstdarg>
#include <cstdio>

namespace feed
{
namespace
{

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

} // namespace

STally Tally(const SFeed& feed)
{
    STally tally;
    for (const SFeedState& state : feed.states)
        tally.Add(state.democrat, state.republican, state.votes);
    return tally;
}

std::string ReportText(const SFeed& feed, const SMethodOptions& options, const std::string& democrat,
                       const std::string& republican)
{
    std::string text = Format("%s against %s as of %s: questions ending %s, half-life %g days\n", democrat.c_str(),
                              republican.c_str(), feed.date.c_str(),
                              DateRange(options.asOf - options.windowDays, options.asOf - 1).c_str(),
                              options.halfLifeDays);
    text += Format("%-22s %5s %5s %8s %7s  %s\n", "state", "votes", "polls", "margin", "dem-rep", "leader");
    std::string estimated;
    for (const SFeedState& state : feed.states)
    {
        std::string leader = state.democrat > state.republican   ? democrat
                             : state.republican > state.democrat ? republican
                                                                 : "tied";
        std::string note = IsNarrowLead(state.democrat, state.republican) ? ", narrow" : "";
        if (state.estimated)
        {
            note += ", estimated";
            estimated += (estimated.empty() ? "" : ", ") + state.name;
        }
        text += Format("%-22s %5d %5zu %8s %4d-%-2d  %s%s\n", state.name.c_str(), state.votes, state.polls.size(),
                       MarginText(state.margin, 1).c_str(), state.democrat, state.republican, leader.c_str(),
                       note.c_str());
    }
    STally tally = Tally(feed);
    text += Format("tally: %s %d (narrow %d), %s %d (narrow %d), tied %d\n", democrat.c_str(), tally.democrats,
                   tally.barelyDemocrats, republican.c_str(), tally.republicans, tally.barelyRepublicans, tally.ties);
    text += Format("estimated without polls (%zu): %s\n", feed.states.size() - (size_t)feed.polledStates,
                   estimated.empty() ? "none" : estimated.c_str());
    text += Format("swing of the %d polled states against the baseline: %s\n", feed.polledStates,
                   MarginText(feed.swing, 1).c_str());
    text += Format("set apart, not drawn: %d national polls (average %s), %d district polls\n", feed.nationalPolls,
                   feed.nationalPolls ? MarginText(feed.nationalMargin, 1).c_str() : "none", feed.districtPolls);
    return text;
}

} // namespace feed
