// Reading the poll tables: rows given twice count once, questions are told apart per table,
// and names match as people write them, in any case, spacing or accents.
#include "tools/feed/Method.h"
#include "tools/feed/PollTable.h"
#include "tools/feed/TableSource.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

namespace
{

using namespace feed;

// Puts small CSV tables through the reader and the averaging, and checks which Nevada polls come
// out and with what margin. Compute adds the header to each text, saves it as a file of its own,
// reads all of them with ReadPollTables and passes the result to ComputeFeed with a fixed baseline
// and date. One test repeats rows and tables to see that nothing counts twice; the other varies
// how the Democrat's name is written in the table and given as an option.
const char kHeader[] = "poll_id,question_id,state,pollster,sample_size,population,start_date,end_date,"
                       "candidate_name,pct\n";

class TableTest : public ::testing::Test
{
protected:
    SFeed Compute(const std::vector<std::string>& tables, const std::string& democrat = "Harris",
                  const std::string& republican = "Trump")
    {
        std::vector<std::string> paths;
        // Each text gets its own file, polls0.csv, polls1.csv and so on. Only the paths listed
        // here are read, so a file left by an earlier call with more tables has no effect.
        for (size_t i = 0; i < tables.size(); ++i)
            paths.push_back(folder.Write("polls" + std::to_string(i) + ".csv", kHeader + tables[i]));
        SPollTable table = ReadPollTables(paths, democrat, republican, SFetchOptions());
        SBaseline baseline;
        baseline.date = "November 5, 2024";
        baseline.states = {{"Nevada", 47, 51, 6, {}}};
        SMethodOptions options;
        // Five days after the polls in these tables end, on 2024-10-30.
        ParseDate("2024-11-04", options.asOf);
        // Several cases leave a single poll in a single state, and that has to be enough for an
        // average.
        options.minPolls = 1;
        options.minSwingStates = 1;
        return ComputeFeed(table, baseline, options);
    }

    support::CTempFolder folder{"feed"};
};

TEST_F(TableTest, ARowOrATableGivenTwiceChangesNothing)
{
    // A registered-voter head-to-head and a likely-voter four-way question: the likely voters
    // count, R+3, however often the rows or the table are given.
    const std::string poll = "1,11,Nevada,A,600,rv,2024-10-01,2024-10-30,Kamala Harris,50\n"
                             "1,11,Nevada,A,600,rv,2024-10-01,2024-10-30,Donald Trump,44\n"
                             "1,12,Nevada,A,600,lv,2024-10-01,2024-10-30,Kamala Harris,44\n"
                             "1,12,Nevada,A,600,lv,2024-10-01,2024-10-30,Donald Trump,47\n"
                             "1,12,Nevada,A,600,lv,2024-10-01,2024-10-30,Jill Stein,2\n"
                             "1,12,Nevada,A,600,lv,2024-10-01,2024-10-30,Chase Oliver,1\n";
    // The rows once, the rows twice in one file, and the same file twice under two names.
    for (const auto& tables : {std::vector<std::string>{poll}, std::vector<std::string>{poll + poll},
                               std::vector<std::string>{poll, poll}})
    {
        SFeed feed = Compute(tables);
        // Questions 11 and 12 belong to one poll and give one entry. The margin is Republican
        // minus Democrat: question 12 gives 47 - 44 = 3, while question 11 would give 44 - 50 =
        // -6, so the margin also shows which question was taken.
        ASSERT_EQ(1u, feed.states[0].polls.size());
        EXPECT_NEAR(3, feed.states[0].margin, 1e-9);
    }
    // The same ids in two tables are two polls (here of two pollsters), not one.
    SFeed two = Compute({"1,1,Nevada,A,600,lv,2024-10-01,2024-10-30,Harris,50\n"
                         "1,1,Nevada,A,600,lv,2024-10-01,2024-10-30,Trump,44\n",
                         "1,1,Nevada,B,600,lv,2024-10-01,2024-10-30,Harris,44\n"
                         "1,1,Nevada,B,600,lv,2024-10-01,2024-10-30,Trump,50\n"});
    EXPECT_EQ(2u, two.states[0].polls.size());
    // Pollster A gives 44 - 50 = -6 and B gives 50 - 44 = 6. With equal samples and dates they
    // cancel out; if either were dropped, the margin would be 6 points off.
    EXPECT_NEAR(0, two.states[0].margin, 1e-9);
}

TEST_F(TableTest, NamesMatchInAnyCaseSpacingAndAccents)
{
    // The literal with the decomposed accents is split before "ez" because a hex escape takes in
    // every hex digit that follows, and e is one. In the last row the given name is only the first
    // part of a double surname, which must not match.
    const struct
    {
        const char* what;
        std::string candidate; // as the table writes the Democrat
        std::string given;     // as --democrat says it
        bool matches;
    } cases[] = {
        {"upper case", "KAMALA HARRIS", "Harris", true},
        {"last name given, full name written", "Kamala  Harris ", "harris", true},
        {"accents written, none given", "Ana Núñez", "NUNEZ", true},
        {"accents given in capitals", "Ana Nunez", "NÚÑEZ", true},
        {"decomposed accents", "Ana Nu\xCC\x81n\xCC\x83" "ez", "Núñez", true},
        {"no-break space", "Ana\xC2\xA0Núñez", "ana núñez", true},
        {"German sharp s", "Karl Strauß", "STRAUSS", true},
        {"full-width letters", "\xEF\xBC\xA8\xEF\xBD\x81\xEF\xBD\x92\xEF\xBD\x92\xEF\xBD\x89\xEF\xBD\x93", "Harris",
         true},
        {"another name", "Ana Núñez-Díaz", "Núñez", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The second poll never names the Democrat asked for, so it must not count. A match
        // therefore leaves exactly one poll, and that one from pollster A.
        std::string rows = "1,1,Nevada,A,600,lv,2024-10-01,2024-10-30," + c.candidate + ",50\n"
                           "1,1,Nevada,A,600,lv,2024-10-01,2024-10-30,Trump,44\n"
                           "2,2,Nevada,B,600,lv,2024-10-01,2024-10-30,Someone,40\n"
                           "2,2,Nevada,B,600,lv,2024-10-01,2024-10-30,Trump,48\n";
        try
        {
            SFeed feed = Compute({rows}, c.given);
            EXPECT_EQ(c.matches, feed.states[0].polls.size() == 1 && feed.states[0].polls[0].pollster == "A");
        }
        catch (const CInputError& error)
        {
            // When no row names the candidate, the code may throw instead of returning a feed
            // without the poll. Both count as no match; for a name that should match, the error's
            // text is shown.
            EXPECT_FALSE(c.matches) << error.what();
        }
    }
}

} // namespace
