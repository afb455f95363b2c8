/*
 * Writes a computed feed as one JSON text. JsonText lays down the dates, tally, swing, national
 * margin and method options, then every state through AreaJson, which in turn calls PollJson for
 * each poll used; districts are nested in their state. The JSON type keeps insertion order, so the
 * order of the assignments is the order of the output. The feed is only read, and rounding happens
 * on the way out.
 */
#include "tools/feed/JsonReport.h"

#include "data/format/NarrowLead.h"
#include "tools/feed/Report.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace feed
{
namespace
{

using Json = nlohmann::ordered_json;

// Margins and shares to a hundredth of a point, weights to four places: enough for a page,
// and short.
double Rounded(double value, int places)
{
    double scale = std::pow(10.0, places);
    double rounded = std::round(value * scale) / scale;
    // A value such as -0.001 rounds to negative zero at two places; it compares equal to 0, so
    // plain 0 is returned.
    return rounded == 0 ? 0 : rounded; // no "-0.0"
}

std::string Category(const SArea& area)
{
    // Compares the whole percentages rather than the shares, so an area can be "tied" while its
    // margin is not zero.
    if (area.democrat == area.republican)
        return "tied";
    std::string side = area.democrat > area.republican ? "democrat" : "republican";
    return IsNarrowLead(area.democrat, area.republican) ? "narrow " + side : side;
}

Json PollJson(const SUsedPoll& poll)
{
    Json json;
    json["pollster"] = poll.pollster;
    json["pollId"] = poll.pollId;
    json["questionId"] = poll.questionId;
    json["population"] = poll.population;
    json["start"] = IsoDate(poll.start);
    json["end"] = IsoDate(poll.end);
    // A sample size that is not above zero is written as null, so that a page does not show it as
    // a real count.
    json["sampleSize"] = poll.sampleSize > 0 ? Json(poll.sampleSize) : Json(nullptr);
    json["democrat"] = poll.democrat;
    json["republican"] = poll.republican;
    json["partisanShift"] = Rounded(poll.partisanShift, 2);
    json["houseShift"] = Rounded(poll.houseShift, 2);
    json["trendShift"] = Rounded(poll.trendShift, 2);
    // Positive means a republican lead. The poll's given figures stay unadjusted above; the three
    // shifts enter only here, through Adjusted.
    json["adjustedMargin"] = Rounded(poll.Adjusted(kRepublican) - poll.Adjusted(kDemocrat), 2);
    json["weight"] = Rounded(poll.weight, 4);
    return json;
}

Json AreaJson(const SArea& area, const std::string& democrat, const std::string& republican)
{
    Json json;
    json["name"] = area.name;
    json["votes"] = area.votes;
    json["democrat"] = area.democrat;
    json["republican"] = area.republican;
    json["democratShare"] = Rounded(area.democratShare, 2);
    json["republicanShare"] = Rounded(area.republicanShare, 2);
    // Rounded from the exact margin, so it can differ slightly from the difference of the shares
    // shown: 48.006 and 47.004 appear as 48.01 and 47.0, yet the margin is 1.0.
    json["margin"] = Rounded(area.margin, 2);
    json["leader"] = Leader(area, democrat, republican);
    json["category"] = Category(area);
    json["pollShare"] = Rounded(area.pollShare, 4);
    json["source"] = area.source;
    Json polls = Json::array();
    for (const SUsedPoll& poll : area.polls)
        polls.push_back(PollJson(poll));
    json["polls"] = polls;
    return json;
}

} // namespace

std::string JsonText(const SFeed& feed, const SMethodOptions& options, const std::string& democrat,
                     const std::string& republican)
{
    Json json;
    json["date"] = feed.date;
    json["asOf"] = IsoDate(feed.asOf);
    json["newestPoll"] = IsoDate(feed.newestPoll);
    json["democrat"] = democrat;
    json["republican"] = republican;

    STally tally = Tally(feed);
    json["tally"] = {{"democrat", tally.democrats},     {"democratNarrow", tally.barelyDemocrats},
                     {"republican", tally.republicans}, {"republicanNarrow", tally.barelyRepublicans},
                     {"tied", tally.ties}};
    // The swing is written even when it was not used; "applied" tells the two cases apart.
    json["swing"] = {{"margin", Rounded(feed.swing, 2)}, {"states", feed.swingStates}, {"applied", feed.swingApplied}};
    // Null means there is no national average, which a margin of 0 would confuse with an even
    // race.
    json["national"] = {{"polls", feed.nationalPolls},
                        {"margin", feed.hasNationalAverage ? Json(Rounded(feed.nationalMargin, 2)) : Json(nullptr)}};

    Json method;
    method["window"] = options.windowDays;
    method["halfLife"] = options.halfLifeDays;
    method["sampleCap"] = options.sampleCap;
    method["defaultSample"] = options.defaultSample;
    method["maxAge"] = options.maxAgeDays;
    method["populations"] = options.populations;
    method["minPolls"] = options.minPolls;
    method["minSwingStates"] = options.minSwingStates;
    method["tieBand"] = options.tieBand;
    method["partisanShift"] = options.partisanShift;
    method["houseEffects"] = options.houseEffects;
    method["trend"] = options.trend;
    method["baselineDate"] = feed.baselineDate;
    json["method"] = method;

    Json states = Json::array();
    for (const SFeedState& state : feed.states)
    {
        Json entry = AreaJson(state, democrat, republican);
        // States without districts get no "districts" key at all, rather than an empty list.
        if (!state.districts.empty())
        {
            Json districts = Json::array();
            for (const SArea& district : state.districts)
                districts.push_back(AreaJson(district, democrat, republican));
            entry["districts"] = districts;
        }
        states.push_back(entry);
    }
    json["states"] = states;
    // The key is present whenever the option is on, even if the list is empty.
    if (options.houseEffects)
    {
        Json effects = Json::array();
        for (const SHouseEffect& effect : feed.houseEffects)
            effects.push_back({{"pollster", effect.pollster}, {"polls", effect.polls}, {"effect", Rounded(effect.effect, 2)}});
        json["houseEffects"] = effects;
    }
    // Indents by one space and leaves non-ASCII text as UTF-8. The replace handler puts a
    // replacement character in place of invalid UTF-8, where the default would throw on a badly
    // encoded pollster name.
    return json.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace feed
