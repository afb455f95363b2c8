// The feed's method, one small table per rule, read from real files with the real CSV reader.
#include "tools/feed/Method.h"
#include "tools/feed/PollTable.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace feed;

const char kHeader[] = "poll_id,question_id,state,pollster,sample_size,population,start_date,end_date,party,"
                       "candidate_name,pct\n";

// The two rows of a head-to-head question.
std::string Question(const std::string& poll, const std::string& question, const std::string& state,
                     const std::string& pollster, const std::string& sample, const std::string& population,
                     const std::string& end, double democrat, double republican)
{
    std::string common = poll + "," + question + "," + state + "," + pollster + "," + sample + "," + population +
                         ",2024-10-01," + end + ",";
    return common + "DEM,Kamala Harris," + std::to_string(democrat) + "\n" + common + "REP,Donald Trump," +
           std::to_string(republican) + "\n";
}

SBaseline Baseline()
{
    SBaseline baseline;
    baseline.date = "November 5, 2024";
    baseline.states = {{"Ohio", 45, 53, 17}, {"Iowa", 43, 56, 6}, {"Maine", 52, 45, 4}};
    return baseline;
}

SMethodOptions AsOfNovember4()
{
    SMethodOptions options;
    ParseDate("2024-11-04", options.asOf);
    return options;
}

class MethodTest : public ::testing::Test
{
protected:
    SFeed Compute(const std::string& rows, const SMethodOptions& options = AsOfNovember4())
    {
        std::string path = folder.Write("polls.csv", kHeader + rows);
        SPollTable table = ReadPollTables({path}, "Harris", "Trump");
        return ComputeFeed(table, Baseline(), options);
    }
    const SFeedState& State(const SFeed& feed, const std::string& name)
    {
        for (const SFeedState& state : feed.states)
        {
            if (state.name == name)
                return state;
        }
        throw std::runtime_error("no state " + name);
    }

    support::CTempFolder folder{"feed"};
};

TEST_F(MethodTest, OnlyQuestionsEndingInTheWindowBeforeTheAsOfDateCount)
{
    SFeed feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-03", 50, 40) + // the day before
                         Question("2", "2", "Ohio", "B", "600", "lv", "2024-11-04", 10, 80) + // the as-of day
                         Question("3", "3", "Ohio", "C", "600", "lv", "2024-10-07", 50, 40) + // 28 days before
                         Question("4", "4", "Ohio", "D", "600", "lv", "2024-10-06", 10, 80)); // 29 days before
    const SFeedState& ohio = State(feed, "Ohio");
    ASSERT_EQ(2u, ohio.polls.size());
    EXPECT_EQ(50, ohio.democrat);
    EXPECT_EQ(40, ohio.republican);
    EXPECT_EQ("Average of 2 polls, Oct 1 - Nov 3, 2024", ohio.source);
}

TEST_F(MethodTest, APollCountsOnceWithItsHeadToHeadThenItsBestPopulation)
{
    const std::string fullField = "9,91,Ohio,A,800,lv,2024-10-01,2024-10-30,DEM,Kamala Harris,44\n"
                                  "9,91,Ohio,A,800,lv,2024-10-01,2024-10-30,REP,Donald Trump,43\n"
                                  "9,91,Ohio,A,800,lv,2024-10-01,2024-10-30,GRE,Jill Stein,2\n";
    SFeed feed = Compute(fullField + Question("9", "92", "Ohio", "A", "800", "lv", "2024-10-30", 48, 46) +
                         // Iowa: the same poll asked registered voters, likely voters and adults.
                         Question("7", "71", "Iowa", "B", "900", "rv", "2024-10-30", 49, 45) +
                         Question("7", "72", "Iowa", "B", "700", "lv", "2024-10-30", 47, 48) +
                         Question("7", "73", "Iowa", "B", "1000", "a", "2024-10-30", 60, 30) +
                         // Maine: registered voters before adults.
                         Question("5", "51", "Maine", "C", "500", "a", "2024-10-30", 60, 30) +
                         Question("5", "52", "Maine", "C", "500", "rv", "2024-10-30", 50, 42));
    ASSERT_EQ(1u, State(feed, "Ohio").polls.size());
    EXPECT_EQ(48, State(feed, "Ohio").democrat);
    EXPECT_EQ(46, State(feed, "Ohio").republican);
    ASSERT_EQ(1u, State(feed, "Iowa").polls.size());
    EXPECT_EQ(47, State(feed, "Iowa").democrat);
    EXPECT_EQ(48, State(feed, "Iowa").republican);
    EXPECT_EQ(50, State(feed, "Maine").democrat);
    EXPECT_EQ(42, State(feed, "Maine").republican);
}

TEST_F(MethodTest, EachPollsterCountsWithItsLatestPoll)
{
    SFeed feed = Compute(Question("1", "1", "Ohio", "Tracker", "600", "lv", "2024-10-20", 40, 50) +
                         Question("2", "2", "Ohio", "Tracker", "600", "lv", "2024-10-30", 46, 48) +
                         Question("3", "3", "Ohio", "Tracker", "600", "lv", "2024-10-25", 40, 50));
    const SFeedState& ohio = State(feed, "Ohio");
    ASSERT_EQ(1u, ohio.polls.size());
    EXPECT_EQ(46, ohio.democrat);
    EXPECT_EQ(48, ohio.republican);
    EXPECT_EQ("1 poll, Oct 1 - Oct 30, 2024", ohio.source);
}

TEST_F(MethodTest, TheAverageWeighsRecencyByHalfLifeAndSampleBySquareRoot)
{
    const struct
    {
        const char* what;
        std::string rows;
        double democrat, republican; // before rounding
    } cases[] = {
        // 1 and 8 days old with a half-life of 7: weights 2 to 1.
        {"recency", Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-03", 50, 40) +
                        Question("2", "2", "Ohio", "B", "600", "lv", "2024-10-27", 44, 46),
         48, 42},
        // 1600 against 400: square roots 2 to 1.
        {"sample size", Question("1", "1", "Ohio", "A", "1600", "lv", "2024-11-03", 50, 40) +
                            Question("2", "2", "Ohio", "B", "400", "lv", "2024-11-03", 44, 46),
         48, 42},
        // 20000 weighs as the cap, 5000; a missing sample as 600, the default.
        {"the cap", Question("1", "1", "Ohio", "A", "20000", "lv", "2024-11-03", 50, 40) +
                        Question("2", "2", "Ohio", "B", "5000", "lv", "2024-11-03", 44, 46),
         47, 43},
        {"no sample size", Question("1", "1", "Ohio", "A", "", "lv", "2024-11-03", 50, 40) +
                               Question("2", "2", "Ohio", "B", "600", "lv", "2024-11-03", 44, 46),
         47, 43},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SFeed feed = Compute(c.rows);
        const SFeedState& ohio = State(feed, "Ohio");
        EXPECT_NEAR(c.republican - c.democrat, ohio.margin, 1e-9);
        EXPECT_EQ((int)std::lround(c.democrat), ohio.democrat);
        EXPECT_EQ((int)std::lround(c.republican), ohio.republican);
    }
}

TEST_F(MethodTest, AStateWithoutPollsKeepsTheBaselineShiftedByThePolledStatesSwing)
{
    // Ohio R+8 in the baseline, even in the polls: 8 towards the Democrats; Iowa R+13, now R+7:
    // 6. The swing is their mean, D+7; Maine, D+7 in the baseline, becomes D+14.
    SFeed feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-01", 48, 48) +
                         Question("2", "2", "Iowa", "A", "600", "lv", "2024-11-01", 45, 52));
    EXPECT_EQ(2, feed.polledStates);
    EXPECT_NEAR(-7, feed.swing, 1e-9);
    const SFeedState& maine = State(feed, "Maine");
    EXPECT_TRUE(maine.estimated);
    EXPECT_TRUE(maine.polls.empty());
    EXPECT_NEAR(-14, maine.margin, 1e-9);
    EXPECT_EQ(56, maine.democrat); // 55.5
    EXPECT_EQ(42, maine.republican); // 41.5
    EXPECT_EQ(4, maine.votes);
    EXPECT_EQ("No polls; the November 5, 2024 figures shifted by the polled states' swing, D+7.0", maine.source);
    EXPECT_FALSE(State(feed, "Ohio").estimated);
}

TEST_F(MethodTest, NationalAndDistrictPollsNeverBecomeStates)
{
    SFeed feed = Compute(Question("1", "1", "Maine CD-2", "A", "600", "lv", "2024-11-01", 30, 60) +
                         Question("2", "2", "National", "A", "600", "lv", "2024-11-01", 50, 45) +
                         Question("3", "3", "", "B", "600", "lv", "2024-11-01", 48, 45) +
                         Question("4", "4", "Ohio", "A", "600", "lv", "2024-11-01", 45, 53));
    EXPECT_TRUE(State(feed, "Maine").estimated);
    EXPECT_EQ(1, feed.districtPolls);
    EXPECT_EQ(2, feed.nationalPolls);
    EXPECT_EQ(1, feed.polledStates);
    EXPECT_NEAR(-4, feed.nationalMargin, 1e-9); // two pollsters, equal weights: D+5 and D+3
    EXPECT_EQ(3u, feed.states.size());
}

TEST_F(MethodTest, WholePercentagesNeverAddUpPast100)
{
    SFeed feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-01", 50.5, 49.5));
    EXPECT_EQ(50, State(feed, "Ohio").democrat);
    EXPECT_EQ(49, State(feed, "Ohio").republican);
}

TEST_F(MethodTest, SidesMatchByFullOrLastNameInAnyCaseAndDatesInEitherForm)
{
    std::string rows = "1,1,Ohio,A,600,lv,10/1/24,10/30/24,DEM,KAMALA HARRIS,47\n"
                       "1,1,Ohio,A,600,lv,10/1/24,10/30/24,REP,trump,45\n"
                       "1,1,Ohio,A,600,lv,10/1/24,10/30/24,REP,Donald Trump Jr.,1\n";
    std::string path = folder.Write("polls.csv", kHeader + rows);
    SPollTable table = ReadPollTables({path}, "harris", "Donald Trump");
    ASSERT_EQ(2u, table.rows.size());
    EXPECT_EQ(ESide::Democrat, table.rows[0].side);
    EXPECT_EQ(ESide::Republican, table.rows[1].side);
    Day end;
    ASSERT_TRUE(ParseDate("2024-10-30", end));
    EXPECT_EQ(end, table.rows[0].end);
    EXPECT_EQ(3, table.candidatesPerQuestion["1/1"]);
}

} // namespace
