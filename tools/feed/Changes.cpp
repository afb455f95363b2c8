#include "tools/feed/Changes.h"

#include "data/DataFormats.h"
#include "data/KeptDocument.h"
#include "data/XMLDocument.h"
#include "scene/NarrowLead.h"
#include "tools/feed/Report.h"

#include <sys/stat.h>

#include <map>

namespace feed
{
namespace
{

struct SFigures
{
    int democrat = 0;
    int republican = 0;
};

std::string Category(const SFigures& figures, const std::string& democrat, const std::string& republican)
{
    if (figures.democrat == figures.republican)
        return "tied";
    std::string side = figures.democrat > figures.republican ? democrat : republican;
    return IsNarrowLead(figures.democrat, figures.republican) ? side + ", narrow" : side;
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
    try
    {
        document.ParseFile(previousPath.c_str());
        HRESULT hr = ReadPollDocument(document, previous);
        document.Close();
        if (FAILED(hr))
            return "changed since the last document: the earlier document cannot be read (" + previous.refusal + ")\n";
    }
    catch (const XMLException&)
    {
        document.Close();
        return "changed since the last document: the earlier document at " + previousPath + " cannot be read\n";
    }

    std::map<std::string, SFigures> before;
    STally previousTally;
    for (const Simple::CRefPtr<IStateData>& record : previous.records)
    {
        std::string name;
        SFigures figures;
        int votes = 0;
        record->GetName(name);
        record->GetDemocratPercent(figures.democrat);
        record->GetRepublicanPercent(figures.republican);
        record->GetVotes(votes);
        before[name] = figures;
        previousTally.Add(figures.democrat, figures.republican, votes);
    }
    std::string lines;
    for (const SFeedState& state : feed.states)
    {
        SFigures now{state.democrat, state.republican};
        auto found = before.find(state.name);
        if (found == before.end())
        {
            lines += Format("  %s: new, %s %d-%d\n", state.name.c_str(), Category(now, democrat, republican).c_str(),
                            now.democrat, now.republican);
            continue;
        }
        std::string was = Category(found->second, democrat, republican);
        std::string is = Category(now, democrat, republican);
        if (was != is)
            lines += Format("  %s: %s %d-%d -> %s %d-%d\n", state.name.c_str(), was.c_str(), found->second.democrat,
                            found->second.republican, is.c_str(), now.democrat, now.republican);
    }
    STally tally = Tally(feed);
    std::string text = "changed since the last document (" + previous.date + "): " +
                       (lines.empty() ? "no state changed side or category\n" : "\n" + lines);
    text += "  tally: " + TallyChange(democrat.c_str(), previousTally.democrats, tally.democrats) + ", " +
            TallyChange(republican.c_str(), previousTally.republicans, tally.republicans) + ", " +
            TallyChange("tied", previousTally.ties, tally.ties) + "\n";
    return text;
}

} // namespace feed
