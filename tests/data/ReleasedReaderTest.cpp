// The poll reader of version 1.5 as it was released, built from the project's history (the
// headers it includes are that version's), reading documents of this version: it must draw
// them with their statewide figures, as it always has, districts or not.
#include "data/DataFormats.h"
#include "data/KeptDocument.h"
#include "data/XMLDocument.h"
#include "scene/Tally.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// What the released reader's loader made of a document: refusals, records and the tally its
// bar showed.
struct SRead
{
    std::string refusal;
    size_t records = 0;
    int posts = 0;
    STally tally;
    int maineVotes = 0;
    int maineDemocrat = 0;
};

SRead ReadWithTheReleasedReader(const char* poll, const char* geometryPath)
{
    SRead read;
    XMLDocument document;
    CKeptDocument kept;
    document.ParseString(poll);
    EXPECT_EQ(ReadPollDocument(document, kept), S_OK) << kept.refusal;
    document.ParseFile(geometryPath);
    EXPECT_EQ(ReadGeometryDocument(document, kept), S_OK) << kept.refusal;
    document.Close();
    read.refusal = kept.refusal;
    read.records = kept.records.size();
    read.posts = kept.posts;
    for (const auto& record : kept.records)
    {
        std::string name;
        int democrat = 0, republican = 0, votes = 0;
        record->GetName(name);
        record->GetDemocratPercent(democrat);
        record->GetRepublicanPercent(republican);
        record->GetVotes(votes);
        read.tally.Add(democrat, republican, votes);
        if (name == "Maine")
        {
            read.maineVotes = votes;
            read.maineDemocrat = democrat;
        }
    }
    return read;
}

std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

const char kGeometry[] = VOTESCAPE_SOURCE_DIR "/media/data/VotescapePoint.xml";

TEST(ReleasedReader, DrawsTheShippedDocumentWithItsDistrictsStatewide)
{
    std::string shipped = ReadText(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    ASSERT_NE(shipped.find("<district name=\"ME-2\""), std::string::npos) << "the shipped document has no districts";
    SRead read = ReadWithTheReleasedReader(shipped.c_str(), kGeometry);
    EXPECT_EQ(read.refusal, "");
    EXPECT_EQ(read.records, 51u);
    EXPECT_EQ(read.posts, 52); // a STATE_READY per state and STATES_COMPLETE: the map is drawn
    EXPECT_EQ(read.maineVotes, 4);
    EXPECT_EQ(read.maineDemocrat, 52);
    EXPECT_EQ(read.tally.democrats, 226);
    EXPECT_EQ(read.tally.republicans, 312);
}

// What a later version may add inside a district (its polls, say) is as foreign to the released
// reader as the districts themselves.
TEST(ReleasedReader, IgnoresWhatIsNestedInsideADistrict)
{
    std::string feed = ReadText(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    size_t district = feed.find("<district name=\"ME-2\"");
    ASSERT_NE(district, std::string::npos);
    size_t end = feed.find("/>", district);
    feed.replace(end, 2, "><poll pollster=\"A\" republican=\"51\" democrat=\"46\" votes=\"600\"/></district>");
    SRead read = ReadWithTheReleasedReader(feed.c_str(), kGeometry);
    EXPECT_EQ(read.refusal, "");
    EXPECT_EQ(read.records, 51u);
    EXPECT_EQ(read.maineVotes, 4);
    EXPECT_EQ(read.tally.democrats, 226);
    EXPECT_EQ(read.tally.republicans, 312);
}

} // namespace
