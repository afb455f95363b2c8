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

} // namespace
