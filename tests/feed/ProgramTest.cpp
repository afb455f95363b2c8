// The votescape-feed program as a user runs it: the same bytes on every run, the report, and
// bad input refused with the file and line named, a non-zero status and nothing written.
#include "tests/support/Files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const char kBaseline[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<Votescape date=\"November 5, 2024\" republican=\"Trump\" democrat=\"Harris\" minor=\"0\" "
                         "major=\"1\">\n"
                         "  <state name=\"Ohio\" republican=\"55\" democrat=\"44\" votes=\"17\"/>\n"
                         "  <state name=\"Iowa\" republican=\"56\" democrat=\"43\" votes=\"6\"/>\n"
                         "  <state name=\"Maine\" republican=\"45\" democrat=\"52\" votes=\"4\"/>\n"
                         "</Votescape>\n";
const char kMap[] = "<VotescapePoints><s name='Ohio'/><s name='Iowa'/><s name='Maine'/></VotescapePoints>";
const char kHeader[] = "poll_id,question_id,state,pollster,sample_size,population,start_date,end_date,party,"
                       "candidate_name,pct\n";
const char kGoodRows[] = "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,DEM,Kamala Harris,45\n"
                         "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,REP,Donald Trump,50\n"
                         "2,2,Iowa,B,800,lv,2024-10-20,2024-10-22,DEM,Kamala Harris,44.6\n"
                         "2,2,Iowa,B,800,lv,2024-10-20,2024-10-22,REP,Donald Trump,47.2\n";

struct SRun
{
    int status = -1;
    std::string out;
    std::string err;
};

class ProgramTest : public ::testing::Test
{
protected:
    SRun Run(const std::vector<std::string>& arguments)
    {
        std::string command = "'" VOTESCAPE_FEED "'";
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        command += " >'" + folder.File("out") + "' 2>'" + folder.File("err") + "'";
        int status = std::system(command.c_str());
        SRun run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = support::ReadFile(folder.File("out"));
        run.err = support::ReadFile(folder.File("err"));
        return run;
    }
    std::vector<std::string> Arguments(const std::string& table)
    {
        return {"--democrat", "Harris", "--republican", "Trump", "--as-of", "2024-11-04", "--baseline",
                folder.Write("baseline.xml", kBaseline), "--map", folder.Write("map.xml", kMap), "--output",
                folder.File("Votescape.xml"), table};
    }

    support::CTempFolder folder{"feed"};
};

TEST_F(ProgramTest, WritesTheSameCheckedDocumentOnEveryRunAndReportsTheTally)
{
    std::string table = folder.Write("polls.csv", std::string(kHeader) + kGoodRows);
    SRun first = Run(Arguments(table));
    ASSERT_EQ(0, first.status) << first.err;
    std::string document = support::ReadFile(folder.File("Votescape.xml"));
    SRun second = Run(Arguments(table));
    ASSERT_EQ(0, second.status) << second.err;
    EXPECT_EQ(document, support::ReadFile(folder.File("Votescape.xml")));
    EXPECT_EQ(first.out, second.out);

    // Ohio and Iowa from their polls; Maine from the baseline and the swing: Ohio R+11 -> R+5
    // (-6), Iowa R+13 -> R+2.6 (-10.4), a swing of D+8.2.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Votescape date=\"November 4, 2024\" republican=\"Trump\" democrat=\"Harris\" minor=\"0\" major=\"1\">\n"
              "  <state name=\"Ohio\" source=\"1 poll, Oct 28 - Oct 30, 2024\" republican=\"50\" democrat=\"45\" "
              "votes=\"17\"/>\n"
              "  <state name=\"Iowa\" source=\"1 poll, Oct 20 - Oct 22, 2024\" republican=\"47\" democrat=\"45\" "
              "votes=\"6\"/>\n"
              "  <state name=\"Maine\" source=\"No polls; the November 5, 2024 figures shifted by the polled states' "
              "swing, D+8.2\" republican=\"41\" democrat=\"56\" votes=\"4\"/>\n"
              "</Votescape>\n",
              document);
    EXPECT_NE(first.out.find("tally: Harris 4 (narrow 0), Trump 23 (narrow 23), tied 0\n"), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("estimated without polls (1): Maine\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Iowa                       6     1    R+2.6   45-47  Trump, narrow\n"),
              std::string::npos)
        << first.out;
}

TEST_F(ProgramTest, BadInputNamesTheFileAndLineAndWritesNothing)
{
    const std::string good = kGoodRows;
    const struct
    {
        const char* what;
        std::string table;
        std::string message; // after "<table>"
    } cases[] = {
        {"a missing column", "poll_id,question_id,state,pollster,sample_size,population,start_date,end_date,"
                             "candidate_name\n",
         ":1: no column \"pct\" in the header"},
        {"a percentage that is not a number", kHeader + good + "3,3,Ohio,C,600,lv,2024-10-01,2024-10-02,DEM,Harris,n/a\n",
         ":6: the percentage \"n/a\" is not a number from 0 to 100"},
        {"a date that cannot be read", kHeader + good + "3,3,Ohio,C,600,lv,2024-10-01,2024-13-02,DEM,Harris,40\n",
         ":6: the end_date \"2024-13-02\" is not a date (YYYY-MM-DD or M/D/YY)"},
        {"no poll naming either side",
         std::string(kHeader) + "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,DEM,Joe Biden,45\n",
         ": no poll names Harris or Trump"},
        {"a state not on the map", kHeader + good + "3,3,Atlantis,C,600,lv,2024-10-01,2024-10-02,DEM,Harris,40\n",
         ":6: the state \"Atlantis\" is not a state of the map, a district (Maine CD-2) or National"},
        {"a row with a field missing", kHeader + good + "3,3,Ohio,C,600,lv,2024-10-01,2024-10-02,Harris,40\n",
         ":6: 10 fields where the header has 11"},
        {"a quote left open", kHeader + good + "3,3,\"Ohio,C,600,lv,2024-10-01,2024-10-02,DEM,Harris,40\n",
         ":6:"},
        {"a sample size that is not a number", kHeader + good + "3,3,Ohio,C,many,lv,2024-10-01,2024-10-02,DEM,Harris,40\n",
         ":6: the sample size \"many\" is not a number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string table = folder.Write("polls.csv", c.table);
        support::WriteFile(folder.File("Votescape.xml"), "the previous feed");
        SRun run = Run(Arguments(table));
        EXPECT_EQ(1, run.status);
        EXPECT_NE(run.err.find(table + c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
        EXPECT_EQ("the previous feed", support::ReadFile(folder.File("Votescape.xml")));
        EXPECT_TRUE(run.out.empty()) << run.out;
    }

    // A table that cannot be read, and a baseline the saver would refuse.
    SRun missing = Run(Arguments(folder.File("none.csv")));
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(missing.err.find(folder.File("none.csv") + ": cannot be read"), std::string::npos) << missing.err;
    std::vector<std::string> arguments = Arguments(folder.Write("polls.csv", std::string(kHeader) + kGoodRows));
    arguments[7] = folder.Write("bad-baseline.xml", "<Votescape date='d' republican='r' democrat='d' minor='0' "
                                                    "major='1'><s name='Ohio' votes='17.5'/></Votescape>");
    SRun refused = Run(arguments);
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(refused.err.find("the baseline would be refused: Ohio has \"17.5\" electoral votes, not a whole number"),
              std::string::npos)
        << refused.err;
}

TEST_F(ProgramTest, UsageErrorsAndHelp)
{
    SRun help = Run({"--help"});
    EXPECT_EQ(0, help.status);
    for (const char* option : {"--democrat", "--republican", "--as-of", "--baseline", "--map", "--window",
                               "--half-life", "--sample-cap", "--default-sample", "--output"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(2, Run({"--democrat", "Harris", "--output", "x.xml", "polls.csv"}).status);
    EXPECT_EQ(2, Run({"--democrat", "Harris", "--republican", "Trump", "--as-of", "11/4", "--output", "x", "p"}).status);
    EXPECT_EQ(2, Run({"--frobnicate"}).status);
}

} // namespace
