// Whole percentages that keep the average's lead: a tie only below the tie band, otherwise
// the leader's side whichever way the halves fall, never past 100.
#include "tools/feed/Rounding.h"

#include <gtest/gtest.h>

namespace
{

TEST(Rounding, TheDrawnLeadHasTheSignOfTheAverageOutsideTheTieBand)
{
    const struct
    {
        double democrat, republican, tieBand;
        int wholeDemocrat, wholeRepublican;
    } cases[] = {
        {47.60, 48.46, 0.5, 48, 49},  // R+0.86: rounding each would draw 48-48
        {48.46, 47.60, 0.5, 49, 48},  // the same the other way
        {47.90, 48.07, 0.5, 48, 48},  // R+0.17: a tie
        {47.40, 47.80, 0.5, 48, 48},  // R+0.4: a tie, although rounding each would draw a lead
        {47.40, 47.80, 0.0, 47, 48},  // no tie band: the lead is kept
        {47.00, 47.50, 0.5, 47, 48},  // exactly the band: a lead
        {47.25, 47.25, 0.0, 47, 47},  // even is a tie whatever the band
        {50.50, 49.50, 0.5, 50, 49},  // rounding each would add up to 101
        {49.97, 50.03, 0.5, 50, 50},  // R+0.06 at 100: a tie of 50 each
        {43.20, 52.70, 0.5, 43, 53},  // far apart: plain rounding
        {44.70, 45.20, 1.0, 45, 45},  // a wider band
        {-3.00, 104.0, 0.5, 0, 100},  // out of range: taken as 0 and 100
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.democrat << "-" << c.republican << " band " << c.tieBand);
        feed::SWholeFigures whole = feed::WholeFigures(c.democrat, c.republican, c.tieBand);
        EXPECT_EQ(c.wholeDemocrat, whole.democrat);
        EXPECT_EQ(c.wholeRepublican, whole.republican);
    }
}

} // namespace
