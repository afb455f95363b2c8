// The votescape-feed program as a newsroom runs it: the same bytes on every run, the report,
// standard input, the JSON, the history and the change summary; and everything that would
// make a wrong document refused with a message, a non-zero status and nothing written.
#include "tests/support/Files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Ohio is R+11, Iowa R+13 and Maine D+7 here, and the swings, shares and tallies expected below
// are worked out from these leads. The votes add up to 27, so a change to a figure or a vote count
// changes the pinned documents too.
const char kBaseline[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<Votescape date=\"November 5, 2024\" republican=\"Trump\" democrat=\"Harris\" minor=\"0\" "
                         "major=\"1\">\n"
                         "  <state name=\"Ohio\" republican=\"55\" democrat=\"44\" votes=\"17\"/>\n"
                         "  <state name=\"Iowa\" republican=\"56\" democrat=\"43\" votes=\"6\"/>\n"
                         "  <state name=\"Maine\" republican=\"45\" democrat=\"52\" votes=\"4\"/>\n"
                         "</Votescape>\n";
// These three names are all the states a poll row may name besides a district or National, which
// is why Atlantis is refused below.
const char kMap[] = "<VotescapePoints><s name='Ohio'/><s name='Iowa'/><s name='Maine'/></VotescapePoints>";
// Maine's two districts make the program split its 4 votes: one goes with each district and two
// with the state as a whole. The input calls them Maine CD-1 and CD-2, the output ME-1 and ME-2.
const char kDistricts[] = "district,state,electoral_votes,republican_pct,democrat_pct,sources\n"
                          "Maine CD-1,Maine,1,38.09,59.69,https://example.org/a\n"
                          "Maine CD-2,Maine,1,53.50,44.46,https://example.org/b\n";
const char kHeader[] = "poll_id,question_id,state,pollster,sample_size,population,start_date,end_date,party,"
                       "candidate_name,pct\n";
const char kGoodRows[] = "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,DEM,Kamala Harris,45\n"
                         "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,REP,Donald Trump,50\n"
                         "2,2,Iowa,B,800,lv,2024-10-20,2024-10-22,DEM,Kamala Harris,44.6\n"
                         "2,2,Iowa,B,800,lv,2024-10-20,2024-10-22,REP,Donald Trump,47.2\n";

// What one run of the program left behind: its exit status and everything it printed on the two
// streams, kept apart so a test can require either to be empty.
struct SRun
{
    // Stays -1 when there is no normal exit to take a status from, a value that matches none of
    // the expected 0, 1 or 2.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program through the shell on small files written to a temporary folder.
// googletest constructs a new fixture for each test, so one test's documents and history do not
// reach the next.
class ProgramTest : public ::testing::Test
{
protected:
    // Builds a shell command, waits for it and reads both streams back from files. The streams go
    // to the same two files on each call, so their text is copied into the result before another
    // run overwrites it. The default input is empty, so a run that reads it by mistake meets the
    // end of the file instead of waiting.
    SRun Run(const std::vector<std::string>& arguments, const std::string& input = "/dev/null")
    {
        // Every argument is put in single quotes, which keeps spaces and other shell characters
        // literal; an argument must therefore not contain a single quote itself.
        std::string command = "'" VOTESCAPE_FEED "'";
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        command += " <'" + input + "' >'" + folder.File("out") + "' 2>'" + folder.File("err") + "'";
        int status = std::system(command.c_str());
        SRun run;
        // std::system returns a wait status, not the exit code, so the code has to be taken out
        // with the macros.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = support::ReadFile(folder.File("out"));
        run.err = support::ReadFile(folder.File("err"));
        return run;
    }
    // One rule at a time: every polled state counts fully and makes the swing.
    std::vector<std::string> Arguments(const std::string& table)
    {
        // The order matters to callers: the table is last, so they insert further options just
        // before it, and the baseline's path is at index 7, where one test replaces it. Each call
        // writes the three input files afresh.
        return {"--democrat", "Harris", "--republican", "Trump", "--as-of", "2024-11-04", "--baseline",
                folder.Write("baseline.xml", kBaseline), "--map", folder.Write("map.xml", kMap), "--districts",
                folder.Write("districts.csv", kDistricts), "--min-polls", "1", "--min-swing-states", "1", "--output",
                folder.File("Votescape.xml"), table};
    }
    // Always writes the same polls.csv, so a second call replaces the table of the first and
    // returns the same path.
    std::string Table(const std::string& rows) { return folder.Write("polls.csv", kHeader + rows); }

    support::CTempFolder folder{"feed"};
};

// Pins the whole document byte for byte, then the report's main lines. The second run starts with
// the first one's document already in place, so an existing output must not alter the result.
TEST_F(ProgramTest, WritesTheSameCheckedDocumentOnEveryRunAndReportsTheTally)
{
    std::string table = Table(kGoodRows);
    SRun first = Run(Arguments(table));
    ASSERT_EQ(0, first.status) << first.err;
    std::string document = support::ReadFile(folder.File("Votescape.xml"));
    SRun second = Run(Arguments(table));
    ASSERT_EQ(0, second.status) << second.err;
    EXPECT_EQ(document, support::ReadFile(folder.File("Votescape.xml")));

    // Ohio and Iowa from their polls; Maine and its districts from the baseline and the swing:
    // Ohio R+11 -> R+5 (-6), Iowa R+13 -> R+2.6 (-10.4), a swing of D+8.2.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Votescape date=\"November 4, 2024\" republican=\"Trump\" democrat=\"Harris\" minor=\"0\" major=\"1\">\n"
              "  <state name=\"Ohio\" source=\"1 poll, Oct 28 - Oct 30, 2024\" republican=\"50\" democrat=\"45\" "
              "votes=\"17\"/>\n"
              "  <state name=\"Iowa\" source=\"1 poll, Oct 20 - Oct 22, 2024\" republican=\"47\" democrat=\"45\" "
              "votes=\"6\"/>\n"
              "  <state name=\"Maine\" source=\"No polls; the November 5, 2024 figures shifted by the polled states' "
              "swing, D+8.2\" republican=\"41\" democrat=\"56\" votes=\"4\">\n"
              "    <district name=\"ME-1\" source=\"No polls; the November 5, 2024 figures shifted by the polled "
              "states' swing, D+8.2\" republican=\"34\" democrat=\"64\" votes=\"1\"/>\n"
              "    <district name=\"ME-2\" source=\"No polls; the November 5, 2024 figures shifted by the polled "
              "states' swing, D+8.2\" republican=\"49\" democrat=\"48\" votes=\"1\"/>\n"
              "  </state>\n"
              "</Votescape>\n",
              document);
    // ME-2 is R+9.04 - 8.2 = R+0.84: 49.4 and 48.56 would both round to 49, but the lead is kept.
    EXPECT_NE(first.out.find("tally: Harris 3 (narrow 0), Trump 24 (narrow 24), tied 0\n"), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("estimated without polls (3): Maine, ME-1, ME-2\n"), std::string::npos) << first.out;
    // The column spacing is part of the expectation. The lead is the unrounded R+2.6, while the
    // shares beside it are rounded to 45-47.
    EXPECT_NE(first.out.find("Iowa                       6     1    R+2.6   45-47  Trump, narrow\n"),
              std::string::npos)
        << first.out;
}

// Each case spoils one thing in a good table or its options, then checks the status, the message
// and that the files on disk are as they were before the run.
TEST_F(ProgramTest, WhatWouldMakeAWrongDocumentIsRefusedAndNothingWritten)
{
    const std::string good = kGoodRows;
    // The first eight fields of a row, ending in a comma, so a case adds just the party, the
    // candidate and the percentage.
    const std::string row = "3,3,Ohio,C,600,lv,2024-10-01,2024-10-02,";
    const struct
    {
        const char* what;
        std::string table; // rows after the header
        // Options with their values, put after the usual ones; TABLE and OUTPUT stand for paths
        // that are known once the test runs.
        std::vector<std::string> options;
        std::string message; // after the table's name when it starts with ':'
        // 1 when the data is refused, 2 when the command line is.
        int status;
    } cases[] = {
        {"a percentage that is not a number", good + row + "DEM,Harris,n/a\n", {},
         ":6: the percentage \"n/a\" is not a number from 0 to 100", 1},
        {"a NUL byte inside a number", good + row + "DEM,Harris,4" + std::string(1, '\0') + "8\n", {},
         ":6: a NUL byte: this is not a text table", 1},
        {"trailing text after a number", good + row + "DEM,Harris,48 pct\n", {},
         ":6: the percentage \"48 pct\" is not a number from 0 to 100", 1},
        {"a number in hexadecimal", good + row + "DEM,Harris,0x30\n", {},
         ":6: the percentage \"0x30\" is not a number from 0 to 100", 1},
        {"a sample size that is not a number", good + "3,3,Ohio,C,many,lv,2024-10-01,2024-10-02,DEM,Harris,40\n", {},
         ":6: the sample size \"many\" is not a number", 1},
        {"a date that cannot be read", good + "3,3,Ohio,C,600,lv,2024-10-01,2024-13-02,DEM,Harris,40\n", {},
         ":6: the end_date \"2024-13-02\" is not a date (YYYY-MM-DD or M/D/YY)", 1},
        {"an empty poll id", good + ",3,Ohio,C,600,lv,2024-10-01,2024-10-02,DEM,Harris,40\n", {},
         ":6: the poll_id is empty: every row needs the ids of its poll and question", 1},
        {"an empty question id", good + "3, ,Ohio,C,600,lv,2024-10-01,2024-10-02,DEM,Harris,40\n", {},
         ":6: the question_id is empty", 1},
        {"a question's rows on other dates", good + "1,1,Ohio,A,600,lv,2024-10-28,2024-10-31,GRE,Jill Stein,1\n", {},
         ":6: question 1 of poll 1 ran 2024-10-28 to 2024-10-30 on line 2 but 2024-10-28 to 2024-10-31 here", 1},
        {"a poll id used in two states", good + "1,9,Iowa,A,600,lv,2024-10-28,2024-10-30,DEM,Harris,40\n", {},
         ":6: poll 1 is of \"Ohio\" on line 2 but of \"Iowa\" here: a poll id used for two polls?", 1},
        {"a poll id used by two pollsters", good + "1,9,Ohio,Z,600,lv,2024-10-28,2024-10-30,DEM,Harris,40\n", {},
         ":6: poll 1 is by \"A\" on line 2 but by \"Z\" here", 1},
        {"a side matching two candidates", good + "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,IND,Ryan Harris,3\n", {},
         ":6: \"Harris\" matches both \"Kamala Harris\" and \"Ryan Harris\" in question 1 of poll 1", 1},
        {"a candidate twice with other figures",
         good + "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,DEM,KAMALA HARRIS,47\n", {},
         ":6: question 1 of poll 1 gives \"Kamala Harris\" twice, with different figures", 1},
        {"a state not on the map", good + "3,3,Atlantis,C,600,lv,2024-10-01,2024-10-02,DEM,Harris,40\n", {},
         ":6: the state \"Atlantis\" is not a state of the map, a district (Maine CD-2) or National", 1},
        {"a row with a field missing", good + "3,3,Ohio,C,600,lv,2024-10-01,2024-10-02,Harris,40\n", {},
         ":6: 10 fields where the header has 11", 1},
        {"a quote left open", good + "3,3,\"Ohio,C,600,lv,2024-10-01,2024-10-02,DEM,Harris,40\n", {}, ":6:", 1},
        {"no poll naming either side", "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,DEM,Joe Biden,45\n", {},
         ": no poll names Harris or Trump", 1},
        {"no poll before the as-of date", good, {"--as-of", "2024-01-01"},
         "no poll of both sides ended before January 1, 2024 (2024-01-01): nothing to publish", 1},
        {"a table that stopped", good, {"--as-of", "2030-01-01"},
         "the newest poll ended October 30, 2024 (2024-10-30), 1889 days before January 1, 2030 (2030-01-01), more "
         "than --max-age 14: the table is not being updated",
         1},
        {"no state poll in the window", good, {"--window", "3"},
         "no state has a poll that ended from 2024-11-01 to 2024-11-03 (--window 3 before --as-of 2024-11-04): "
         "nothing to publish",
         1},
        {"the output naming the table", good, {"--output", "TABLE"}, "--output TABLE is the poll table", 2},
        {"the JSON naming the output", good, {"--json", "OUTPUT"}, "--json and --output name one file", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string table = Table(c.table);
        // A marker in place of an earlier document: if a refused run wrote, emptied or removed the
        // output, the comparison below would fail.
        support::WriteFile(folder.File("Votescape.xml"), "the previous feed");
        std::vector<std::string> arguments = Arguments(table);
        std::string message = c.message[0] == ':' ? table + c.message : c.message;
        for (const std::string& option : c.options)
        {
            std::string value = support::ReplaceAll(support::ReplaceAll(option, "TABLE", table), "OUTPUT",
                                                    folder.File("Votescape.xml"));
            message = support::ReplaceAll(support::ReplaceAll(message, "TABLE", table), "OUTPUT",
                                          folder.File("Votescape.xml"));
            // Inserting before the table each time keeps an option ahead of its value: "--window",
            // "3", then the table. A repeated option such as --as-of thus comes after the usual
            // one, and the expected messages rely on the later value winning.
            arguments.insert(arguments.end() - 1, value);
        }
        SRun run = Run(arguments);
        EXPECT_EQ(c.status, run.status);
        EXPECT_NE(run.err.find("votescape-feed: " + message), std::string::npos) << run.err;
        if (c.status == 1)
            EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
        EXPECT_EQ("the previous feed", support::ReadFile(folder.File("Votescape.xml")));
        // Matters most where --output names the table itself: the poll data must survive the
        // refusal.
        EXPECT_EQ(kHeader + c.table, support::ReadFile(table));
        EXPECT_TRUE(run.out.empty()) << run.out;
    }

    // A table that cannot be read, and a baseline the saver would refuse.
    SRun missing = Run(Arguments(folder.File("none.csv")));
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(missing.err.find(folder.File("none.csv") + ": cannot be read"), std::string::npos) << missing.err;
    std::vector<std::string> arguments = Arguments(Table(kGoodRows));
    // Index 7 is the path after --baseline in Arguments(). The poll rows are the good ones, so the
    // fractional vote count is left as the reason to refuse.
    arguments[7] = folder.Write("bad-baseline.xml", "<Votescape date='d' republican='r' democrat='d' minor='0' "
                                                    "major='1'><s name='Ohio' votes='17.5'/></Votescape>");
    SRun refused = Run(arguments);
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(refused.err.find("the baseline would be refused: Ohio has \"17.5\" electoral votes, not a whole number"),
              std::string::npos)
        << refused.err;
}

// Follows one feed over several runs: a first document with its JSON and history copy, a quiet run
// on new polls, and a run that reports the difference.
TEST_F(ProgramTest, StandardInputJsonHistoryAndWhatChanged)
{
    // "-" in the table's place makes the program read the rows from standard input, which Run()
    // redirects from the table file.
    std::vector<std::string> arguments = Arguments("-");
    std::string history = folder.File("history");
    for (const char* option : {"--json", "--history"})
        arguments.insert(arguments.end() - 1, option);
    // The loop left --json, --history, "-" at the end. Going in two places from the end, the JSON
    // path lands right after --json; the next line then puts the folder between --history and "-".
    arguments.insert(arguments.end() - 2, folder.File("Votescape.json"));
    arguments.insert(arguments.end() - 1, history);
    SRun first = Run(arguments, Table(kGoodRows));
    ASSERT_EQ(0, first.status) << first.err;
    EXPECT_NE(first.out.find("changed since the last document: there is no earlier document"), std::string::npos)
        << first.out;
    std::string document = support::ReadFile(folder.File("Votescape.xml"));
    // The history copy is named after the as-of date and has the same bytes as the output.
    EXPECT_EQ(document, support::ReadFile(history + "/2024-11-04.xml"));

    nlohmann::json json = nlohmann::json::parse(support::ReadFile(folder.File("Votescape.json")));
    EXPECT_EQ("2024-11-04", json["asOf"]);
    EXPECT_EQ(24, json["tally"]["republican"]);
    const nlohmann::json& iowa = json["states"][1];
    EXPECT_EQ("Iowa", iowa["name"]);
    EXPECT_EQ(45, iowa["democrat"]);
    // The margin comes from the unrounded shares, 47.2 - 44.6; the rounded 47 and 45 would give 2.
    EXPECT_DOUBLE_EQ(2.6, iowa["margin"].get<double>());
    EXPECT_EQ("narrow republican", iowa["category"]);
    ASSERT_EQ(1u, iowa["polls"].size());
    EXPECT_EQ("B", iowa["polls"][0]["pollster"]);
    EXPECT_EQ("2024-10-22", iowa["polls"][0]["end"]);
    EXPECT_GT(iowa["polls"][0]["weight"].get<double>(), 0);
    EXPECT_EQ("ME-2", json["states"][2]["districts"][1]["name"]);
    EXPECT_TRUE(json["states"][2]["polls"].empty());

    // A new poll turns Iowa; quiet, the run prints nothing; then the summary says what changed.
    std::string turned = std::string(kGoodRows) + "3,3,Iowa,C,800,lv,2024-11-01,2024-11-02,DEM,Harris,52\n"
                                                  "3,3,Iowa,C,800,lv,2024-11-01,2024-11-02,REP,Trump,40\n";
    // Goes in at the front so it can be taken off again without disturbing the options and values
    // at the end.
    arguments.insert(arguments.begin(), "--quiet");
    SRun quiet = Run(arguments, Table(turned));
    ASSERT_EQ(0, quiet.status) << quiet.err;
    EXPECT_EQ("", quiet.out);
    EXPECT_EQ("", quiet.err);
    // Puts the first document back, so the next run compares the new polls with it and not with
    // what the quiet run left there.
    support::WriteFile(folder.File("Votescape.xml"), document);
    arguments.erase(arguments.begin());
    SRun second = Run(arguments, Table(turned));
    ASSERT_EQ(0, second.status) << second.err;
    // Iowa's two polls have equal samples and ended 13 and 2 days before the as-of date; with a
    // half-life of 7 days the newer weighs about 2.97 times the older, giving 50.1 to 41.8. The
    // swing grows to about D+13.7, which takes ME-2 from R+9.04 to about D+4.6. Iowa's 6 votes and
    // ME-2's 1 change sides: 3 + 7 = 10 and 24 - 7 = 17.
    EXPECT_NE(second.out.find("changed since the last document (November 4, 2024): \n"
                              "  Iowa: Trump, narrow 45-47 -> Harris 50-42\n"
                              "  ME-2: Trump, narrow 48-49 -> Harris, narrow 51-47\n"
                              "  tally: Harris 3 -> 10, Trump 24 -> 17, tied 0\n"),
              std::string::npos)
        << second.out;
}

TEST_F(ProgramTest, TheReportIsWholeHoweverManyStatesAreEstimated)
{
    // The shipped baseline and map: two polled states leave 49 states and 5 districts
    // estimated, a line of some 600 characters.
    SRun run = Run({"--democrat", "Harris", "--republican", "Trump", "--as-of", "2024-11-04", "--output",
                    folder.File("Votescape.xml"), Table(kGoodRows)});
    ASSERT_EQ(0, run.status) << run.err;
    size_t line = run.out.find("estimated without polls (54): Alabama, ");
    ASSERT_NE(line, std::string::npos) << run.out;
    size_t end = run.out.find('\n', line);
    // 511 characters are the most a 512-byte buffer holds besides its terminator, so a line cut at
    // that size fails here.
    EXPECT_GT(end - line, 511u);
    // The expected ending is 33 characters long, and the last names prove that the list runs to
    // its end.
    EXPECT_EQ("West Virginia, Wisconsin, Wyoming", run.out.substr(end - 33, 33));
}

// Help must succeed and name every option listed here, so an option renamed or dropped from the
// help text shows up.
TEST_F(ProgramTest, UsageErrorsAndHelp)
{
    SRun help = Run({"--help"});
    EXPECT_EQ(0, help.status);
    for (const char* option :
         {"--democrat", "--republican", "--as-of", "--baseline", "--map", "--window", "--half-life", "--sample-cap",
          "--default-sample", "--output", "--max-age", "--population", "--min-polls", "--min-swing-states",
          "--tie-band", "--pollsters", "--partisan-shift", "--house-effects", "--house-window", "--house-shrink",
          "--trend", "--districts", "--json", "--history", "--ca-file", "--fetch-timeout", "--quiet"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // In turn: no --republican, a date without a year, standard input named twice, a minimum of
    // zero polls, and an unknown option. An unreadable table gives status 1, as tested above, so 2
    // shows that the command line itself was refused.
    EXPECT_EQ(2, Run({"--democrat", "Harris", "--output", "x.xml", "polls.csv"}).status);
    EXPECT_EQ(2, Run({"--democrat", "Harris", "--republican", "Trump", "--as-of", "11/4", "--output", "x", "p"}).status);
    EXPECT_EQ(2, Run({"--democrat", "Harris", "--republican", "Trump", "--output", "x", "-", "-"}).status);
    EXPECT_EQ(2, Run({"--democrat", "Harris", "--republican", "Trump", "--min-polls", "0", "--output", "x", "p"}).status);
    EXPECT_EQ(2, Run({"--frobnicate"}).status);
}

} // namespace
