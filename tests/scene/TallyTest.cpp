// The tally's sums whatever a document says: no overflow (the sanitizer build aborts on one),
// no negative total, nothing past the 538 electoral votes there are.
#include "scene/Map.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

struct SVote
{
    int democrat, republican, votes;
};

struct STallyOverflowCase
{
    const char* what;
    std::vector<SVote> votes;
    STally expected;
};

STally Totals(int democrats, int barelyDemocrats, int republicans, int barelyRepublicans, int ties)
{
    STally tally;
    tally.democrats = democrats;
    tally.barelyDemocrats = barelyDemocrats;
    tally.republicans = republicans;
    tally.barelyRepublicans = barelyRepublicans;
    tally.ties = ties;
    return tally;
}

TEST(Tally, SumsStayWithinTheVotesThereAreWhateverADocumentSays)
{
    const STallyOverflowCase cases[] = {
        {"votes of 2^31-1 on both sides", {{60, 30, INT_MAX}, {60, 30, INT_MAX}, {30, 60, INT_MAX}},
         Totals(538, 0, 538, 0, 0)},
        {"negative votes count as none", {{60, 30, -5}, {60, 30, INT_MIN}, {50, 50, -1}, {60, 30, 10}},
         Totals(10, 0, 0, 0, 0)},
        {"percentages of -5 and 2^31-1: a wide Republican lead", {{-5, INT_MAX, 10}}, Totals(0, 0, 10, 0, 0)},
        {"percentages of 2^31-1 and -2^31: a wide Democrat lead", {{INT_MAX, INT_MIN, 7}}, Totals(7, 0, 0, 0, 0)},
        {"narrow at the extremes", {{INT_MAX, INT_MAX - 7, 3}, {INT_MIN, INT_MIN + 1, 4}}, Totals(3, 3, 4, 4, 0)},
        {"ties past 538", {{INT_MIN, INT_MIN, 400}, {0, 0, 400}}, Totals(0, 0, 0, 0, 538)},
        {"an ordinary count is unchanged", {{60, 30, 260}, {50, 45, 40}, {30, 60, 170}, {46, 50, 30}, {45, 45, 38}},
         Totals(300, 40, 200, 30, 38)},
    };
    for (const STallyOverflowCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        STally tally;
        for (const SVote& vote : c.votes)
            tally.Add(vote.democrat, vote.republican, vote.votes);
        EXPECT_EQ(tally.democrats, c.expected.democrats);
        EXPECT_EQ(tally.barelyDemocrats, c.expected.barelyDemocrats);
        EXPECT_EQ(tally.republicans, c.expected.republicans);
        EXPECT_EQ(tally.barelyRepublicans, c.expected.barelyRepublicans);
        EXPECT_EQ(tally.ties, c.expected.ties);
    }
}

// Maine and Nebraska give a vote to the leader of each congressional district and the rest of
// theirs to the state's leader, with the same narrow and tied rules.
TEST(Tally, DistrictsCountForTheirOwnLeaderAndTheRestForTheStates)
{
    auto district = [](const char* name, int democrat, int republican, int votes) {
        SDistrict d;
        d.name = name;
        d.democratPercent = democrat;
        d.republicanPercent = republican;
        d.votes = votes;
        return d;
    };
    const struct
    {
        const char* what;
        SVote state;
        std::vector<SDistrict> districts;
        STally expected;
    } cases[] = {
        {"Maine in 2024: 3 to 1", {52, 45, 4}, {district("ME-1", 60, 38, 1), district("ME-2", 44, 54, 1)},
         Totals(3, 2, 1, 0, 0)},
        {"Nebraska in 2024: 4 to 1, the 2nd narrow",
         {39, 59, 5},
         {district("NE-1", 43, 55, 1), district("NE-2", 51, 47, 1), district("NE-3", 22, 76, 1)},
         Totals(1, 1, 4, 0, 0)},
        {"a tied district", {52, 45, 4}, {district("ME-1", 60, 38, 1), district("ME-2", 49, 49, 1)},
         Totals(3, 2, 0, 0, 1)},
        {"no districts: the state whole", {52, 45, 4}, {}, Totals(4, 4, 0, 0, 0)},
        {"districts with all of the votes", {52, 45, 2}, {district("A", 40, 50, 1), district("B", 40, 50, 1)},
         Totals(0, 0, 2, 0, 0)},
        {"more district votes than the state's: no at-large votes", {52, 45, 1},
         {district("A", 40, 50, 1), district("B", 40, 50, 1)}, Totals(0, 0, 2, 0, 0)},
        {"negative district votes count as none", {52, 45, 4}, {district("A", 40, 50, INT_MIN)},
         Totals(4, 4, 0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        STally tally;
        tally.AddState(c.state.democrat, c.state.republican, c.state.votes, c.districts);
        EXPECT_EQ(tally.democrats, c.expected.democrats);
        EXPECT_EQ(tally.barelyDemocrats, c.expected.barelyDemocrats);
        EXPECT_EQ(tally.republicans, c.expected.republicans);
        EXPECT_EQ(tally.barelyRepublicans, c.expected.barelyRepublicans);
        EXPECT_EQ(tally.ties, c.expected.ties);
    }
}

} // namespace
