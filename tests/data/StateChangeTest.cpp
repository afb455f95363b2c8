// What the map shows and the log lists when a state's figures change between two documents.
#include "data/format/StateChange.h"

#include "simple/RefPtr.h"

#include <gtest/gtest.h>

namespace
{

// The figures for one side of a comparison. Districts default to none, so a case about the state
// alone lists just its three numbers.
struct SRecord
{
    int democrat, republican, votes;
    std::vector<SDistrict> districts = {};
};

SDistrict District(const char* name, int democrat, int republican, int votes = 1)
{
    SDistrict district;
    district.name = name;
    district.democratPercent = democrat;
    district.republicanPercent = republican;
    district.votes = votes;
    return district;
}

// Fills the record through its writing interface and hands it back through the reading one, both
// on the same object. The local pointer drops its reference on return, so the extra AddRef
// supplies the one that Adopt takes over; without it the caller would hold a freed record.
Simple::CRefPtr<IStateData> Record(const char* name, const SRecord& figures, const char* source = "")
{
    Simple::CRefPtr<IStateData_Internal> record;
    CreateStateData(name, record.Receive());
    record->SetDemocratPercent(figures.democrat);
    record->SetRepublicanPercent(figures.republican);
    record->SetVotes(figures.votes);
    record->SetSource(source);
    for (const SDistrict& district : figures.districts)
        record->AddDistrict(district);
    IStateData* reader = dynamic_cast<IStateData*>(record.Get());
    reader->AddRef();
    return Simple::CRefPtr<IStateData>::Adopt(reader);
}

TEST(StateChange, FiguresVotesAndDistrictsAreListedTheDemocratFirst)
{
    const struct
    {
        const char* what;
        const char* name;
        SRecord before, after;
        // The state's own percentages and votes set the first flag, its districts the second. In
        // the Maine cases the state stays at 52-45 with 4 votes, so the first stays false.
        bool figures, districts;
        // Expected in this order: the state, then districts of the later document, then those that
        // are gone. Votes are written only when they differ, as in 40 -> 41 for Texas.
        std::vector<std::string> lines;
    } cases[] = {
        {"unchanged", "Ohio", {45, 53, 17}, {45, 53, 17}, false, false, {}},
        {"a percentage", "Pennsylvania", {48, 48, 19}, {49, 48, 19}, true, false, {"Pennsylvania 48-48 -> 49-48"}},
        {"the votes", "Texas", {45, 53, 40}, {45, 53, 41}, true, false, {"Texas 45-53 -> 45-53, 40 -> 41 votes"}},
        {"a district",
         "Maine",
         {52, 45, 4, {District("ME-1", 60, 38), District("ME-2", 44, 54)}},
         {52, 45, 4, {District("ME-1", 60, 38), District("ME-2", 45, 53)}},
         false,
         true,
         {"ME-2 44-54 -> 45-53"}},
        {"the state and a district",
         "Nebraska",
         {39, 59, 5, {District("NE-2", 51, 47)}},
         {40, 58, 5, {District("NE-2", 52, 46)}},
         true,
         true,
         {"Nebraska 39-59 -> 40-58", "NE-2 51-47 -> 52-46"}},
        {"districts that come and go",
         "Maine",
         {52, 45, 4, {District("ME-1", 60, 38)}},
         {52, 45, 4, {District("ME-2", 44, 54)}},
         false,
         true,
         {"ME-2 new 44-54", "ME-1 gone"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto before = Record(c.name, c.before, "Poll A");
        auto after = Record(c.name, c.after, "Poll B"); // a new source alone shows nothing new
        SStateChange change = CompareStates(*before.Get(), *after.Get());
        EXPECT_EQ(change.figures, c.figures);
        EXPECT_EQ(change.districts, c.districts);
        EXPECT_EQ(change.Any(), c.figures || c.districts);
        // Compares the whole list, so a surplus line or a swapped order fails too.
        EXPECT_EQ(change.lines, c.lines);
    }
}

} // namespace
