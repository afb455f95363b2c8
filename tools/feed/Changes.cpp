/*
 * Compares a newly computed feed with the document published before it and returns the differences
 * as text. The earlier document is parsed once and read twice, for its state records and for the
 * districts nested in them, and both go into one table by name. Each area of the new feed is then
 * looked up there and gets a line if its category text differs, and the vote tallies of both sides
 * close the summary. A missing or unreadable earlier document ends the work early with a sentence
 * saying so.
 */
#include "tools/feed/Changes.h"

#include "data/format/DataFormats.h"
#include "data/format/KeptDocument.h"
#include "data/format/XMLDocument.h"
#include "data/format/NarrowLead.h"
#include "tools/feed/Report.h"

#include <sys/stat.h>

#include <map>
#include <vector>

namespace feed
{
namespace
{

struct SFigures
{
    int democrat = 0;
    int republican = 0;
    int votes = 0;
};

// The returned text is also what gets compared, so a lead that turns from narrow to wide is a
// change even when the leader is the same. Equal percentages are settled first, so the choice of
// side below never has to deal with a tie.
std::string Category(const SFigures& figures, const std::string& democrat, const std::string& republican)
{
    if (figures.democrat == figures.republican)
        return "tied";
    std::string side = figures.democrat > figures.republican ? democrat : republican;
    return IsNarrowLead(figures.democrat, figures.republican) ? side + ", narrow" : side;
}

// The district records inside each state record: the same attributes as a state's, read
// with the same integer rule.
std::map<std::string, std::vector<std::pair<std::string, SFigures>>> Districts(XMLDocument& document)
{
    std::map<std::string, std::vector<std::pair<std::string, SFigures>>> districts;
    XMLNode* root = document.GetChild("Votescape");
    for (XMLNode* state : root->children)
    {
        for (XMLNode* child : state->children)
        {
            // Children that are not districts, or have no name to be looked up by, are passed
            // over. A missing figure leaves its 0 in place.
            XMLNode* name = child->FindAttribute("name");
            if (std::string(child->name) != "district" || !name)
                continue;
            SFigures figures;
            if (XMLNode* democrat = child->FindAttribute("democrat"))
                figures.democrat = ReadInteger(democrat->text);
            if (XMLNode* republican = child->FindAttribute("republican"))
                figures.republican = ReadInteger(republican->text);
            if (XMLNode* votes = child->FindAttribute("votes"))
                figures.votes = ReadInteger(votes->text);
            // Kept under the state's name, because the tally has to take a state's district votes
            // off that state's own total.
            districts[state->GetAttribute("name")->text].push_back({name->text, figures});
        }
    }
    return districts;
}

std::string TallyChange(const char* what, int before, int now)
{
    return before == now ? Format("%s %d", what, now) : Format("%s %d -> %d", what, before, now);
}

} // namespace

std::string ChangeSummary(const std::string& previousPath, const SFeed& feed, const std::string& democrat,
                          const std::string& republican)
{
    struct stat info;
    if (stat(previousPath.c_str(), &info) != 0)
        return "changed since the last document: there is no earlier document at " + previousPath + "\n";
    XMLDocument document;
    CKeptDocument previous;
    std::map<std::string, std::vector<std::pair<std::string, SFigures>>> districtsBefore; // by state
    try
    {
        document.ParseFile(previousPath.c_str());
        HRESULT hr = ReadPollDocument(document, previous);
        // The districts come from the parsed nodes, so they are collected before the document is
        // closed, and only once the reader has accepted the document.
        if (SUCCEEDED(hr))
            districtsBefore = Districts(document);
        document.Close();
        if (FAILED(hr))
            return "changed since the last document: the earlier document cannot be read (" + previous.refusal + ")\n";
    }
    catch (const XMLException&)
    {
        // Parsing or reading may have stopped half-way; the document is closed on this path as
        // well.
        document.Close();
        return "changed since the last document: the earlier document at " + previousPath + " cannot be read\n";
    }

    // Each district's vote for its own leader, the state's other votes for the state's, as the
    // feed's own tally counts them.
    std::map<std::string, SFigures> before;
    STally previousTally;
    for (const Simple::CRefPtr<IStateData>& record : previous.records)
    {
        std::string name;
        SFigures figures;
        record->GetName(name);
        record->GetDemocratPercent(figures.democrat);
        record->GetRepublicanPercent(figures.republican);
        record->GetVotes(figures.votes);
        before[name] = figures;
        // Starts as the state's full votes and loses each district's. A state with 4 votes and two
        // districts of 1 each adds 1 and 1 for the district leaders and 2 for its own.
        int atLarge = figures.votes;
        for (const auto& district : districtsBefore[name])
        {
            // Districts share the table with the states, so the comparison below can look up
            // either kind by name alone.
            before[district.first] = district.second;
            previousTally.Add(district.second.democrat, district.second.republican, district.second.votes);
            atLarge -= district.second.votes;
        }
        previousTally.Add(figures.democrat, figures.republican, atLarge);
    }
    std::string lines;
    auto compare = [&](const SArea& area) {
        SFigures now{area.democrat, area.republican, area.votes};
        auto found = before.find(area.name);
        std::string is = Category(now, democrat, republican);
        // An area the earlier document did not have is listed with its present standing and is not
        // compared further.
        if (found == before.end())
        {
            lines += Format("  %s: new, %s %d-%d\n", area.name.c_str(), is.c_str(), now.democrat, now.republican);
            return;
        }
        std::string was = Category(found->second, democrat, republican);
        // Percentages that moved within the same category give no line; when the category did
        // change, the figures of both days are shown.
        if (was != is)
            lines += Format("  %s: %s %d-%d -> %s %d-%d\n", area.name.c_str(), was.c_str(), found->second.democrat,
                            found->second.republican, is.c_str(), now.democrat, now.republican);
    };
    // The lines follow the feed's order, each state directly before its districts. An area found
    // only in the earlier document gets no line.
    for (const SFeedState& state : feed.states)
    {
        compare(state);
        for (const SArea& district : state.districts)
            compare(district);
    }
    STally tally = Tally(feed);
    std::string text = "changed since the last document (" + previous.date + "): " +
                       (lines.empty() ? "no state changed side or category\n" : "\n" + lines);
    // The tally is written even when no area changed category, since votes can change without it.
    // An unchanged count is shown once, as in "tied 0", a changed one as "tied 0 -> 4".
    text += "  tally: " + TallyChange(democrat.c_str(), previousTally.democrats, tally.democrats) + ", " +
            TallyChange(republican.c_str(), previousTally.republicans, tally.republicans) + ", " +
            TallyChange("tied", previousTally.ties, tally.ties) + "\n";
    return text;
}

} // namespace feed
