// The real table's result as of 2024-11-04 with every default, pinned: the document and the
// report (each state's and district's unrounded margin and figures, the tally, the swing).
// A change to the method shows here first; tests/feed/data/README.md says how to renew them.
#include "tests/support/Files.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(Golden, TheRealTableAsOfElectionEveGivesThePinnedDocumentAndReport)
{
    support::CTempFolder folder{"feed"};
    const std::string data = VOTESCAPE_SOURCE_DIR "/tests/feed/data/";
    std::string report = support::RunAndCapture("'" VOTESCAPE_FEED "' --democrat Harris --republican Trump --as-of "
                                                "2024-11-04 --output '" +
                                                folder.File("Votescape.xml") + "' '" + data +
                                                "polls-2024-general.csv' 2>&1");
    EXPECT_EQ(support::ReadFile(data + "golden-2024-11-04.xml"), support::ReadFile(folder.File("Votescape.xml")))
        << report;
    size_t end = report.find("\n", report.find("set apart, not drawn:"));
    ASSERT_NE(end, std::string::npos) << report;
    EXPECT_EQ(support::ReadFile(data + "golden-2024-11-04.txt"), report.substr(0, end + 1));
    EXPECT_NE(report.find("tally: Harris 251 (narrow 53), Trump 262 (narrow 120), tied 25\n"), std::string::npos);
}

} // namespace
