// Poll tables from an https:// URL, as a newsroom points the feed at a published table: read
// from a local HTTPS server whose certificate comes from a CA the test makes, trusted only
// through --ca-file; anything else that cannot be trusted or fetched is refused.
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TestCa.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Runs the feed program as a process of its own on poll tables from a local HTTPS server, and
// judges it by exit status, messages and the document it leaves. The fixture owns the temporary
// folders and the test CA; Run writes the baseline and map anew and removes the last document, so
// no run can lean on the one before. The test compares a fetched table with the same table read
// from disk, then goes through the refusals, none of which may leave a document.
const char kBaseline[] = "<Votescape date=\"November 5, 2024\" republican=\"Trump\" democrat=\"Harris\" minor=\"0\" "
                         "major=\"1\"><state name=\"Ohio\" republican=\"55\" democrat=\"44\" votes=\"17\"/></Votescape>";
const char kTable[] = "poll_id,question_id,state,pollster,sample_size,population,start_date,end_date,candidate_name,pct\n"
                      "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,Kamala Harris,45\n"
                      "1,1,Ohio,A,600,lv,2024-10-28,2024-10-30,Donald Trump,50\n";

class SourceTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no server is started with
    // certificates that were not made.
    void SetUp() override { ASSERT_TRUE(ca.Ok()) << ca.Output(); }

    // The program's status with its standard error after it; the document it wrote, if any.
    std::string Run(const std::string& table, const std::string& options, int& status)
    {
        // Without this, a refused run would find the document of the run before it and seem to
        // have written one.
        std::remove(folder.File("Votescape.xml").c_str());
        // The options go in unquoted so that one string can carry several arguments; a caller
        // quotes the paths inside them itself.
        std::string command = "'" VOTESCAPE_FEED "' --quiet --democrat Harris --republican Trump --as-of 2024-11-04 "
                              "--min-polls 1 --min-swing-states 1 --baseline '" +
                              folder.Write("baseline.xml", kBaseline) + "' --map '" +
                              folder.Write("map.xml", "<VotescapePoints><s name='Ohio'/></VotescapePoints>") +
                              "' --output '" + folder.File("Votescape.xml") + "' " + options + " '" + table +
                              "' 2>&1; echo \"status $?\"";
        std::string output = support::RunAndCapture(command);
        // The shell's own line comes last, so the search runs from the end, in case the program
        // prints the same word. "status 1" gives 1: the number starts 7 characters on. Without
        // that line the status is -1, which matches no expected value.
        size_t at = output.rfind("status ");
        status = at == std::string::npos ? -1 : std::stoi(output.substr(at + 7));
        return output;
    }

    support::CTempFolder folder{"feed"};
    support::CTempFolder site{"feed-site"};
    support::CTempFolder authority{"feed-ca"};
    // Declared after authority because members are built in order, and the CA needs the path of a
    // folder that exists.
    support::CTestCa ca{authority.Path()};
};

TEST_F(SourceTest, ATableIsReadFromAnHttpsUrlWhoseCertificateIsTrusted)
{
    support::WriteFile(site.File("polls.csv"), kTable);
    support::CHttpsServer server(site.Path(), ca.Certificate("server"), ca.Key("server"));
    // Both servers hand out the same folder and differ only in certificate and key, so a refusal
    // of this one is down to the certificate.
    support::CHttpsServer wrongName(site.Path(), ca.Certificate("wrong-name"), ca.Key("wrong-name"));
    ASSERT_NE(0, server.Port());
    ASSERT_NE(0, wrongName.Port());
    std::string url = "https://127.0.0.1:" + std::to_string(server.Port());

    int status = -1;
    std::string output = Run(url + "/polls.csv", "--ca-file '" + ca.CaFile() + "'", status);
    ASSERT_EQ(0, status) << output;
    // Read now, because the next Run deletes the file.
    std::string fetched = support::ReadFile(folder.File("Votescape.xml"));
    Run(folder.Write("polls.csv", kTable), "", status);
    ASSERT_EQ(0, status);
    EXPECT_EQ(support::ReadFile(folder.File("Votescape.xml")), fetched);

    // The first row repeats the URL that worked above, without --ca-file, so only the trust
    // differs. The 404 row does pass the CA, or the certificate would stop it before the server
    // could answer.
    const struct
    {
        const char* what;
        std::string table;
        std::string options;
        std::string message;
    } refused[] = {
        {"a certificate from an authority not trusted", url + "/polls.csv", "", url + "/polls.csv: cannot be fetched: "},
        {"a certificate for another name", "https://127.0.0.1:" + std::to_string(wrongName.Port()) + "/polls.csv",
         "--ca-file '" + ca.CaFile() + "'", "/polls.csv: cannot be fetched: "},
        {"a table that is not there", url + "/none.csv", "--ca-file '" + ca.CaFile() + "'",
         url + "/none.csv: cannot be fetched: the server answered HTTP 404"},
        {"plain HTTP", "http://127.0.0.1:" + std::to_string(server.Port()) + "/polls.csv", "",
         "only https:// URLs are read"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        output = Run(c.table, c.options, status);
        EXPECT_EQ(1, status) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_NE(output.find("nothing written"), std::string::npos) << output;
        EXPECT_TRUE(support::ReadFile(folder.File("Votescape.xml")).empty());
    }
}

} // namespace
