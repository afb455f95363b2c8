// The feed's method, one small table per rule, read from real files with the real CSV reader.
#include "tools/feed/Method.h"
#include "tools/feed/PollTable.h"
#include "tools/feed/TableSource.h"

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
    baseline.states = {{"Ohio", 45, 53, 17, {}}, {"Iowa", 43, 56, 6, {}}, {"Maine", 52, 45, 4, {}}};
    baseline.states[2].districts = {{"Maine CD-1", "ME-1", "Maine", 60, 38, 1}, {"Maine CD-2", "ME-2", "Maine", 44, 54, 1}};
    return baseline;
}

class MethodTest : public ::testing::Test
{
protected:
    MethodTest()
    {
        ParseDate("2024-11-04", options.asOf);
        // One rule at a time: no blending and any polled state makes a swing, unless a test asks.
        options.minPolls = 1;
        options.minSwingStates = 1;
    }
    SFeed Compute(const std::string& rows)
    {
        std::string path = folder.Write("polls.csv", kHeader + rows);
        SPollTable table = ReadPollTables({path}, "Harris", "Trump", SFetchOptions());
        return ComputeFeed(table, Baseline(), options);
    }
    const SArea& Area(const SFeed& feed, const std::string& name)
    {
        for (const SFeedState& state : feed.states)
        {
            if (state.name == name)
                return state;
            for (const SArea& district : state.districts)
            {
                if (district.name == name)
                    return district;
            }
        }
        throw std::runtime_error("no state or district " + name);
    }

    support::CTempFolder folder{"feed"};
    SMethodOptions options;
};

TEST_F(MethodTest, OnlyQuestionsEndingInTheWindowBeforeTheAsOfDateCount)
{
    SFeed feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-03", 50, 40) + // the day before
                         Question("2", "2", "Ohio", "B", "600", "lv", "2024-11-04", 10, 80) + // the as-of day
                         Question("3", "3", "Ohio", "C", "600", "lv", "2024-10-07", 50, 40) + // 28 days before
                         Question("4", "4", "Ohio", "D", "600", "lv", "2024-10-06", 10, 80)); // 29 days before
    const SArea& ohio = Area(feed, "Ohio");
    ASSERT_EQ(2u, ohio.polls.size());
    EXPECT_EQ(50, ohio.democrat);
    EXPECT_EQ(40, ohio.republican);
    EXPECT_EQ("Average of 2 polls, Oct 1 - Nov 3, 2024", ohio.source);
}

TEST_F(MethodTest, APollCountsOnceByItsPopulationThenItsHeadToHead)
{
    // Ohio: a registered-voter head-to-head and a likely-voter four-way question of one poll:
    // the likely voters win.
    const std::string fourWay = "9,91,Ohio,A,800,lv,2024-10-01,2024-10-30,DEM,Kamala Harris,44\n"
                                "9,91,Ohio,A,800,lv,2024-10-01,2024-10-30,REP,Donald Trump,47\n"
                                "9,91,Ohio,A,800,lv,2024-10-01,2024-10-30,GRE,Jill Stein,2\n"
                                "9,91,Ohio,A,800,lv,2024-10-01,2024-10-30,LIB,Chase Oliver,1\n";
    const std::string rows = fourWay + Question("9", "92", "Ohio", "A", "800", "rv", "2024-10-30", 50, 44) +
                             // Iowa: within likely voters, the head-to-head.
                             "7,71,Iowa,B,900,lv,2024-10-01,2024-10-30,DEM,Kamala Harris,41\n"
                             "7,71,Iowa,B,900,lv,2024-10-01,2024-10-30,REP,Donald Trump,49\n"
                             "7,71,Iowa,B,900,lv,2024-10-01,2024-10-30,IND,Someone Else,5\n" +
                             Question("7", "72", "Iowa", "B", "700", "lv", "2024-10-30", 45, 50) +
                             // Maine: registered voters before adults.
                             Question("5", "51", "Maine", "C", "500", "a", "2024-10-30", 60, 30) +
                             Question("5", "52", "Maine", "C", "500", "rv", "2024-10-30", 50, 42);
    SFeed feed = Compute(rows);
    ASSERT_EQ(1u, Area(feed, "Ohio").polls.size());
    EXPECT_EQ("91", Area(feed, "Ohio").polls[0].questionId);
    EXPECT_EQ("72", Area(feed, "Iowa").polls[0].questionId);
    EXPECT_EQ("52", Area(feed, "Maine").polls[0].questionId);

    // Another order: registered voters first; a population not listed is not used at all.
    options.populations = {"rv", "lv"};
    feed = Compute(rows);
    EXPECT_EQ("92", Area(feed, "Ohio").polls[0].questionId);
    EXPECT_EQ("52", Area(feed, "Maine").polls[0].questionId);
    options.populations = {"lv"};
    feed = Compute(rows);
    EXPECT_TRUE(Area(feed, "Maine").Estimated());
}

TEST_F(MethodTest, EachPollsterCountsWithItsLatestPoll)
{
    SFeed feed = Compute(Question("1", "1", "Ohio", "Tracker", "600", "lv", "2024-10-20", 40, 50) +
                         Question("2", "2", "Ohio", "TRACKER", "600", "lv", "2024-10-30", 46, 48) +
                         Question("3", "3", "Ohio", "Tracker", "600", "lv", "2024-10-25", 40, 50));
    const SArea& ohio = Area(feed, "Ohio");
    ASSERT_EQ(1u, ohio.polls.size());
    EXPECT_EQ(46, ohio.democrat);
    EXPECT_EQ(48, ohio.republican);
    EXPECT_EQ("1 poll, Oct 1 - Oct 30, 2024", ohio.source);
}

TEST_F(MethodTest, TheAverageWeighsRecencySampleAndThePollstersWeight)
{
    std::string rules = folder.Write("pollsters.csv", "pollster,weight,exclude,partisan\n"
                                                      "Heavy,3,,\n"
                                                      "Gone,1,yes,\n"
                                                      "Campaign,,no,DEM\n");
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
        // The pollster file: weight 3 against 1; an excluded pollster left out; a partisan
        // pollster's margin moved 4 points away from its side.
        {"pollster weight", Question("1", "1", "Ohio", "heavy", "600", "lv", "2024-11-03", 50, 46) +
                                Question("2", "2", "Ohio", "B", "600", "lv", "2024-11-03", 46, 50),
         49, 47},
        {"excluded", Question("1", "1", "Ohio", "Gone", "600", "lv", "2024-11-03", 30, 60) +
                         Question("2", "2", "Ohio", "B", "600", "lv", "2024-11-03", 46, 50),
         46, 50},
        {"partisan", Question("1", "1", "Ohio", "Campaign", "600", "lv", "2024-11-03", 50, 44), 48, 46},
    };
    options.pollsters = ReadPollsterRules(rules);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SFeed feed = Compute(c.rows);
        const SArea& ohio = Area(feed, "Ohio");
        EXPECT_NEAR(c.republican - c.democrat, ohio.margin, 1e-9);
        EXPECT_NEAR(c.democrat, ohio.democratShare, 1e-9);
        EXPECT_NEAR(c.republican, ohio.republicanShare, 1e-9);
    }
}

TEST_F(MethodTest, HouseEffectsMoveAPollstersPollsBackByItsShrunkLean)
{
    // In Ohio A polls R+10 twice where the others' polls average R+3: 7 points each, over 2
    // polls shrunk by 2 / (2 + 5): an effect of R+2. B and C each differ from the others' mean.
    options.houseEffects = true;
    SFeed feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-03", 45, 55) +
                         Question("2", "2", "Ohio", "A", "600", "lv", "2024-10-20", 45, 55) +
                         Question("3", "3", "Ohio", "B", "600", "lv", "2024-11-03", 49, 51) +
                         Question("4", "4", "Ohio", "C", "600", "lv", "2024-11-03", 48, 52));
    ASSERT_FALSE(feed.houseEffects.empty());
    EXPECT_EQ("A", feed.houseEffects[0].pollster);
    EXPECT_EQ(2, feed.houseEffects[0].polls);
    EXPECT_NEAR(2, feed.houseEffects[0].effect, 1e-9);
    const SArea& ohio = Area(feed, "Ohio");
    for (const SUsedPoll& poll : ohio.polls)
    {
        if (poll.pollster == "A")
        {
            EXPECT_NEAR(-2, poll.houseShift, 1e-9);
            EXPECT_NEAR(8, poll.Adjusted(kRepublican) - poll.Adjusted(kDemocrat), 1e-9);
        }
    }
}

TEST_F(MethodTest, TheTrendMovesStatePollsByTheNationalAveragesChangeSinceTheyEnded)
{
    // Equal weights: the national average was D+5 when the Ohio poll ended and is D+2 now (D+5
    // and R+1), so the poll's even race becomes R+3. Without --trend it stays even.
    options.halfLifeDays = 1e6;
    std::string rows = Question("1", "1", "National", "N1", "600", "lv", "2024-10-10", 50, 45) +
                       Question("2", "2", "National", "N2", "600", "lv", "2024-11-03", 47, 48) +
                       Question("3", "3", "Ohio", "A", "600", "lv", "2024-10-10", 48, 48);
    EXPECT_NEAR(0, Area(Compute(rows), "Ohio").margin, 1e-9);
    options.trend = true;
    SFeed feed = Compute(rows);
    EXPECT_EQ(1, feed.trendAdjustedPolls);
    EXPECT_NEAR(-2, feed.nationalMargin, 1e-3);
    EXPECT_NEAR(3, Area(feed, "Ohio").margin, 1e-3);
    EXPECT_NEAR(3, Area(feed, "Ohio").polls[0].trendShift, 1e-3);
}

TEST_F(MethodTest, AStateWithoutPollsKeepsTheBaselineShiftedByThePolledStatesSwing)
{
    // Ohio R+8 in the baseline, even in the polls: 8 towards the Democrats; Iowa R+13, now R+7:
    // 6. The swing is their mean, D+7; Maine, D+7 in the baseline, becomes D+14.
    SFeed feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-01", 48, 48) +
                         Question("2", "2", "Iowa", "A", "600", "lv", "2024-11-01", 45, 52));
    EXPECT_EQ(2, feed.polledStates);
    EXPECT_TRUE(feed.swingApplied);
    EXPECT_NEAR(-7, feed.swing, 1e-9);
    const SArea& maine = Area(feed, "Maine");
    EXPECT_TRUE(maine.Estimated());
    EXPECT_NEAR(-14, maine.margin, 1e-9);
    EXPECT_EQ(56, maine.democrat); // 55.5
    EXPECT_EQ(42, maine.republican); // 41.5
    EXPECT_EQ(4, maine.votes);
    EXPECT_EQ("No polls; the November 5, 2024 figures shifted by the polled states' swing, D+7.0", maine.source);

    // Fewer well-polled states than wanted: no swing, the baseline as it is.
    options.minSwingStates = 3;
    feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-01", 48, 48) +
                   Question("2", "2", "Iowa", "A", "600", "lv", "2024-11-01", 45, 52));
    EXPECT_FALSE(feed.swingApplied);
    EXPECT_EQ(2, feed.swingStates);
    EXPECT_EQ(52, Area(feed, "Maine").democrat);
    EXPECT_EQ(45, Area(feed, "Maine").republican);
    EXPECT_EQ("No polls; the November 5, 2024 figures", Area(feed, "Maine").source);
}

TEST_F(MethodTest, AThinlyPolledStateIsBlendedTowardsItsEstimateAndMakesNoSwing)
{
    // min-polls 3: Ohio has 3 polls (R+0 against R+8: a swing of D+8), Iowa one poll of R+1:
    // a third of its figures from the poll, two thirds from its estimate (R+13 - 8 = R+5).
    options.minPolls = 3;
    SFeed feed = Compute(Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-03", 48, 48) +
                         Question("2", "2", "Ohio", "B", "600", "lv", "2024-11-03", 48, 48) +
                         Question("3", "3", "Ohio", "C", "600", "lv", "2024-11-03", 48, 48) +
                         Question("4", "4", "Iowa", "A", "600", "lv", "2024-11-03", 47, 48));
    EXPECT_EQ(1, feed.swingStates);
    EXPECT_NEAR(-8, feed.swing, 1e-9);
    const SArea& iowa = Area(feed, "Iowa");
    EXPECT_NEAR(1.0 / 3, iowa.pollShare, 1e-9);
    EXPECT_NEAR((1 + 2 * 5) / 3.0, iowa.margin, 1e-9);
    EXPECT_EQ("1 poll, Oct 1 - Nov 3, 2024, blended 1:2 with the November 5, 2024 figures shifted by the polled "
              "states' swing, D+8.0",
              iowa.source);
    EXPECT_EQ(1, Area(feed, "Ohio").pollShare);
}

TEST_F(MethodTest, DistrictsAreAveragedOrFilledByTheSwingAndNationalPollsSetApart)
{
    SFeed feed = Compute(Question("1", "1", "Maine CD-2", "A", "600", "lv", "2024-11-01", 40, 55) +
                         Question("2", "2", "National", "A", "600", "lv", "2024-11-01", 50, 45) +
                         Question("3", "3", "", "B", "600", "lv", "2024-11-01", 48, 45) +
                         Question("4", "4", "Nebraska CD-2", "B", "600", "lv", "2024-11-01", 50, 45) +
                         Question("5", "5", "Ohio", "A", "600", "lv", "2024-11-01", 47, 51));
    // Ohio R+4 against R+8: a swing of D+4.
    EXPECT_NEAR(-4, feed.swing, 1e-9);
    const SArea& me2 = Area(feed, "ME-2");
    EXPECT_EQ(1u, me2.polls.size());
    EXPECT_EQ(40, me2.democrat);
    EXPECT_EQ(55, me2.republican);
    EXPECT_EQ(1, me2.votes);
    const SArea& me1 = Area(feed, "ME-1");
    EXPECT_TRUE(me1.Estimated());
    EXPECT_NEAR(-22 - 4, me1.margin, 1e-9);
    EXPECT_TRUE(Area(feed, "Maine").Estimated()); // the district's polls are not the state's
    EXPECT_EQ(1, feed.polledStates);
    EXPECT_EQ(2, feed.nationalPolls);
    EXPECT_NEAR(-4, feed.nationalMargin, 1e-9); // two pollsters, equal weights: D+5 and D+3
    EXPECT_EQ(1, feed.otherDistrictPolls); // Nebraska's districts are not in this baseline
}

TEST_F(MethodTest, NothingToPublishIsRefused)
{
    const struct
    {
        const char* what;
        std::string rows;
        std::string message;
    } cases[] = {
        {"no poll before the as-of date", Question("1", "1", "Ohio", "A", "600", "lv", "2024-11-10", 48, 48),
         "no poll of both sides ended before November 4, 2024 (2024-11-04): nothing to publish"},
        {"the newest poll too old", Question("1", "1", "Ohio", "A", "600", "lv", "2024-10-20", 48, 48),
         "the newest poll ended October 20, 2024 (2024-10-20), 15 days before November 4, 2024 (2024-11-04), more "
         "than --max-age 14"},
        {"no state poll in the window", Question("1", "1", "National", "A", "600", "lv", "2024-11-01", 48, 48) +
                                            Question("2", "2", "Ohio", "A", "600", "lv", "2024-10-05", 48, 48),
         "no state has a poll that ended from 2024-10-07 to 2024-11-03"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            Compute(c.rows);
            ADD_FAILURE() << "not refused";
        }
        catch (const CInputError& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
