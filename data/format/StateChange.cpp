/*
 * Compares two records of a state and lists the differences as text. Figures are first copied out
 * of states and districts alike into one small value type, so that both kinds share the same
 * equality test and line format. The state's own line comes first, then new and changed districts,
 * then those that are gone.
 */
#include "data/format/StateChange.h"

namespace
{

struct SFigures
{
    int democrat = 0;
    int republican = 0;
    int votes = 0;

    bool operator==(const SFigures& other) const
    {
        return democrat == other.democrat && republican == other.republican && votes == other.votes;
    }
};

SFigures Figures(IStateData& state)
{
    SFigures figures;
    state.GetDemocratPercent(figures.democrat);
    state.GetRepublicanPercent(figures.republican);
    state.GetVotes(figures.votes);
    return figures;
}

SFigures Figures(const SDistrict& district)
{
    // Filled by position, so the order must match the members of SFigures.
    return {district.democratPercent, district.republicanPercent, district.votes};
}

std::string Percentages(const SFigures& figures)
{
    return std::to_string(figures.democrat) + "-" + std::to_string(figures.republican);
}

std::string Line(const std::string& name, const SFigures& before, const SFigures& after)
{
    std::string line = name + " " + Percentages(before) + " -> " + Percentages(after);
    if (before.votes != after.votes)
        line += ", " + std::to_string(before.votes) + " -> " + std::to_string(after.votes) + " votes";
    return line;
}

// The result points into districts, so it holds only while that vector lives unchanged; null when
// no district has the name.
const SDistrict* Named(const std::vector<SDistrict>& districts, const std::string& name)
{
    for (const SDistrict& district : districts)
    {
        if (district.name == name)
            return &district;
    }
    return nullptr;
}

} // namespace

// The name comes from after alone and is not compared with before's, so the caller must pair the
// records.
SStateChange CompareStates(IStateData& before, IStateData& after)
{
    SStateChange change;
    std::string name;
    after.GetName(name);
    SFigures was = Figures(before);
    SFigures is = Figures(after);
    if (!(was == is))
    {
        change.figures = true;
        change.lines.push_back(Line(name, was, is));
    }
    std::vector<SDistrict> wasDistricts = GetDistricts(before);
    std::vector<SDistrict> isDistricts = GetDistricts(after);
    // Districts are matched by name, not position: a new order alone is no change, while a renamed
    // district gives a "new" and a "gone" line.
    for (const SDistrict& district : isDistricts)
    {
        const SDistrict* old = Named(wasDistricts, district.name);
        if (!old)
            change.lines.push_back(district.name + " new " + Percentages(Figures(district)));
        else if (!(Figures(*old) == Figures(district)))
            change.lines.push_back(Line(district.name, Figures(*old), Figures(district)));
        else
            continue;
        change.districts = true;
    }
    // The pass above cannot see districts missing from after. With ME-1 and ME-2 before and ME-2
    // and ME-3 after, it finds ME-3 new and this one finds ME-1 gone.
    for (const SDistrict& district : wasDistricts)
    {
        if (!Named(isDistricts, district.name))
        {
            change.lines.push_back(district.name + " gone");
            change.districts = true;
        }
    }
    return change;
}
