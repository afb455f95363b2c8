/*
 * Feeds XML text to the two document readers and checks what reaches the target they fill. The
 * poll reader turns the Votescape element into a header and a list of records; the geometry reader
 * then finds those records by name, fills in points and triangles and posts each finished state,
 * so it has to run second on the same target. Failures show up in two ways, and the tests keep
 * them apart: a missing element or attribute throws an XMLException, while content that breaks a
 * rule returns a failure code and hands the target a reason.
 */
#include "data/format/DataFormats.h"

#include "data/format/KeptDocument.h"
#include "data/format/XMLDocument.h"
#include "simple/RefPtr.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using Simple::CRefPtr;

namespace
{

// What the readers hand to the loader: the kept document, with every post and refusal recorded.
class CFakeTarget : public CKeptDocument
{
public:
    // Posted names arrive as new[] arrays that belong to the target from then on, so they are
    // released here with delete[].
    ~CFakeTarget()
    {
        for (char* name : readyNames)
            delete[] name;
    }

    // The base class still has to store the values, since the tests read date, minor and the rest
    // from it. The count on top shows whether a header was delivered at all, which the stored
    // values alone could not tell from an empty one.
    void SetPollHeader(const char* d, const char* r, const char* dem, int mi, int ma) override
    {
        CKeptDocument::SetPollHeader(d, r, dem, mi, ma);
        ++headers;
    }
    // Keeps the pointer itself, not a copy, so each array must be posted once only or the
    // destructor would free it twice.
    void PostStateReady(char* name) override { readyNames.push_back(name); }
    void PostStatesComplete() override { ++completes; }
    void Refuse(const char* reason) override { refusals.push_back(reason); }

    // Copies into std::string so that comparisons go by text; comparing the char pointers would
    // compare addresses.
    std::vector<std::string> Ready() const { return std::vector<std::string>(readyNames.begin(), readyNames.end()); }
    // Records stand in poll order. An index out of range throws from at() instead of reading past
    // the end, and the pointer is borrowed: the target keeps the record alive.
    IStateData* Record(size_t index) const { return records.at(index).Get(); }

    int headers = 0, completes = 0;
    std::vector<char*> readyNames;
    std::vector<std::string> refusals;
};

// Shared by several tests, which count on the order: Ohio is record 0, Iowa 1, Utah 2. Ohio
// carries every attribute, Iowa has an unrelated element name and a signed number, and Utah has
// nothing but its name.
const char kPoll[] = "<Votescape date='Nov 1' republican='Rep' democrat='Dem' minor='3' major='1'>\n"
                     "  <state name='Ohio' source='Survey' republican='48' democrat='47' votes='20'/>\n"
                     "  <anything name='Iowa' votes='+7'/>\n"
                     "  <state name='Utah'/>\n"
                     "</Votescape>";

// Parses the poll text (and geometry text, when given) into a new document.
struct SDocument
{
    // Both texts go into one document, poll first, and each reader later picks out its own root
    // element. Without geometry only the poll is there to be found.
    explicit SDocument(const char* poll, const char* geometry = nullptr)
    {
        document.ParseString(poll);
        if (geometry)
            document.ParseString(geometry);
    }
    // Closing in the destructor covers the tests that leave early through a failed ASSERT, which
    // returns from the test body.
    ~SDocument() { document.Close(); }
    XMLDocument document;
};

// Conversion takes the longest leading number and drops the rest: "48.7" stops at the point and
// gives 48, "0x10" stops at the x and gives 0, and "- 5" gives 0 because a space may not follow
// the sign. Text without any digits is 0, and values beyond 32 bits stick at the nearer limit, so
// "2147483648" becomes 2147483647.
TEST(DataFormatsTest, IntegersReadAsStrtolInBaseTenClampedTo32Bits)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"20", 20},          {"  7", 7},      {"+7", 7},           {"-3", -3},
        {"12abc", 12},       {"48.7", 48},    {"0x10", 0},         {"", 0},
        {"abc", 0},          {"- 5", 0},      {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN}, {"99999999999999999999999", INT_MAX},
        // Either side of the nine digits that are read without the library conversion.
        {"999999999", 999999999}, {"-999999999", -999999999}, {"1000000000", 1000000000},
        {"-0", 0},           {"-", 0},        {"0012", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, ReadInteger(c.text)) << '"' << c.text << '"';
}

// Every child of the root makes a record whatever its element is called, as Iowa's shows.
// Attributes other than the name may be left out, and then read as an empty text or 0.
TEST(DataFormatsTest, PollDocumentFillsHeaderAndOneRecordPerChildInOrder)
{
    SDocument input(kPoll);
    CFakeTarget target;
    EXPECT_EQ(S_OK, ReadPollDocument(input.document, target));
    EXPECT_EQ("Nov 1", target.date);
    EXPECT_EQ("Rep", target.republican);
    EXPECT_EQ("Dem", target.democrat);
    EXPECT_EQ(3, target.minor);
    EXPECT_EQ(1, target.major);
    ASSERT_EQ(3u, target.records.size());

    const struct
    {
        const char* name;
        const char* source;
        int republican, democrat, votes;
    } expected[] = {{"Ohio", "Survey", 48, 47, 20}, {"Iowa", "", 0, 0, 7}, {"Utah", "", 0, 0, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        IStateData* record = target.Record(i);
        std::string text;
        // Starts at a value no row expects, so a first getter that wrote nothing would not pass
        // for Iowa or Utah, whose percentage is 0.
        int value = -1;
        record->GetName(text);
        EXPECT_EQ(expected[i].name, text);
        record->GetSource(text);
        EXPECT_EQ(expected[i].source, text) << i;
        record->GetRepublicanPercent(value);
        EXPECT_EQ(expected[i].republican, value) << i;
        record->GetDemocratPercent(value);
        EXPECT_EQ(expected[i].democrat, value) << i;
        record->GetVotes(value);
        EXPECT_EQ(expected[i].votes, value) << i;
    }
    // Reading the poll announces no state; that is left to the geometry reader.
    EXPECT_TRUE(target.readyNames.empty());
}

// The districts inside their state's record, in order; what else a record holds is left alone,
// as the districts are by earlier versions.
TEST(DataFormatsTest, DistrictsAreReadInsideTheirState)
{
    // ME-9 is a district element but sits inside notes, not directly under the state, so Maine
    // ends up with two districts and not three.
    SDocument input("<Votescape date='Nov 4' republican='Trump' democrat='Harris' minor='1' major='1'>"
                    "<state name='Maine' republican='45' democrat='52' votes='4'>"
                    "<district name='ME-1' source='Poll B' republican='38' democrat='60' votes='1'/>"
                    "<notes text='ignored'><district name='ME-9' votes='9'/></notes>"
                    "<district name='ME-2' republican='54' democrat='44' votes='1'/>"
                    "</state><state name='Iowa' votes='6'/></Votescape>");
    CFakeTarget target;
    ASSERT_EQ(S_OK, ReadPollDocument(input.document, target));
    ASSERT_EQ(2u, target.records.size());
    std::vector<SDistrict> maine = GetDistricts(*target.Record(0));
    ASSERT_EQ(2u, maine.size());
    EXPECT_EQ("ME-1", maine[0].name);
    EXPECT_EQ("Poll B", maine[0].source);
    EXPECT_EQ(60, maine[0].democratPercent);
    EXPECT_EQ(38, maine[0].republicanPercent);
    EXPECT_EQ(1, maine[0].votes);
    EXPECT_EQ("ME-2", maine[1].name);
    EXPECT_EQ("", maine[1].source);
    EXPECT_EQ(44, maine[1].democratPercent);
    int votes = 0;
    target.Record(0)->GetVotes(votes);
    EXPECT_EQ(4, votes); // the state's whole count, districts included
    EXPECT_TRUE(GetDistricts(*target.Record(1)).empty());
    // Holds a marker to prove that a failed lookup leaves its output alone. With two districts the
    // valid indexes are 0 and 1, so 2 is the first past the end and -1 the first below.
    SDistrict untouched;
    untouched.name = "unchanged";
    EXPECT_FALSE(target.Record(0)->GetDistrict(2, untouched));
    EXPECT_FALSE(target.Record(0)->GetDistrict(-1, untouched));
    EXPECT_EQ("unchanged", untouched.name);
}

// Attributes that must be present are reported by exception, with the name that was looked for.
// Names are matched by case: Name does not count as name, nor votescape as Votescape.
TEST(DataFormatsTest, PollDocumentFailures)
{
    const struct
    {
        const char* text;
        int code, line;
        const char* name;
        // Records finished before the exception stay in the target. In the last case A is kept,
        // but B is not added, because one of its districts has no name.
        size_t records; // made before the failure
    } cases[] = {
        {"<Votescape date='d' republican='r' democrat='d' major='1'>\n<s name='A'/></Votescape>", ATTRIBUTE_NOT_FOUND,
         1, "minor", 0},
        {"<Votescape date='d' republican='r' democrat='d' minor='1' major='1'>\n<s name='A'/>\n<s Name='B'/>"
         "</Votescape>",
         ATTRIBUTE_NOT_FOUND, 3, "name", 1},
        {"<votescape date='d' republican='r' democrat='d' minor='1' major='1'/>", ELEMENT_NOT_FOUND, 0, "Votescape",
         0},
        {"<Votescape date='d' republican='r' democrat='d' minor='1' major='1'>\n<s name='A'/>\n<s name='B'>\n"
         "<district votes='1'/></s></Votescape>",
         ATTRIBUTE_NOT_FOUND, 4, "name", 1},
    };
    for (const auto& c : cases)
    {
        SDocument input(c.text);
        CFakeTarget target;
        XMLException e = Thrown([&] { ReadPollDocument(input.document, target); });
        EXPECT_EQ(c.code, e.code) << c.text;
        EXPECT_EQ(c.line, e.line) << c.text;
        EXPECT_EQ(c.name, e.text) << c.text;
        EXPECT_EQ(c.records, target.records.size()) << c.text;
    }
}

// The geometry lists Utah, Ohio, Iowa while the poll has Ohio, Iowa, Utah, so matching by position
// instead of by name would put the points in the wrong record.
TEST(DataFormatsTest, GeometryGoesToTheNamedRecordAndPostsInGeometryOrder)
{
    SDocument input(kPoll, "<VotescapePoints>\n"
                           "  <state name='Utah'>\n"
                           "    <point x='1' y='2'/><point x='3' y='-4'/><point x='5' y='6'/>\n"
                           "    <triangle first='0' second='1' third='2'/>\n"
                           "    <tex_point x='10' y='20'/>\n"
                           "    <tex_detail width='64'/>\n"
                           "    <note x='9' y='9'/>\n"
                           "    <point x='7' y='8'><point x='99' y='99'/></point>\n"
                           "  </state>\n"
                           "  <whatever name='Ohio'/>\n"
                           "  <state name='Iowa'/>\n"
                           "</VotescapePoints>");
    CFakeTarget target;
    // Must succeed first, since geometry can only be attached to records that already exist.
    ASSERT_EQ(S_OK, ReadPollDocument(input.document, target));
    EXPECT_EQ(S_OK, ReadGeometryDocument(input.document, target));
    EXPECT_EQ((std::vector<std::string>{"Utah", "Ohio", "Iowa"}), target.Ready());
    // Posted once for the whole document, not once per state.
    EXPECT_EQ(1, target.completes);

    // Utah comes first in the geometry but is still record 2, because reading geometry does not
    // reorder the records.
    IStateData* utah = target.Record(2);
    int count = 0, x = 0, y = 0, z = 0;
    utah->GetPointCount(count);
    EXPECT_EQ(4, count); // deeper nesting is ignored
    ASSERT_TRUE(utah->GetPoint(1, x, y));
    EXPECT_EQ(3, x);
    EXPECT_EQ(-4, y);
    // Index 3 is the point after the note: x is 7, so neither the note's 9 nor the nested 99 was
    // taken for a point.
    ASSERT_TRUE(utah->GetPoint(3, x, y));
    EXPECT_EQ(7, x);
    ASSERT_TRUE(utah->GetTriangle(0, x, y, z));
    EXPECT_EQ(2, z);
    utah->GetTexPointCount(count);
    EXPECT_EQ(1, count);
    // The element has a width but no height. The getter reports false yet still writes both
    // values, and starting height at -1 proves that the 0 was written and not left over.
    int width = 0, height = -1;
    EXPECT_FALSE(utah->GetTexDetail(width, height));
    EXPECT_EQ(64, width);
    EXPECT_EQ(0, height);

    target.Record(0)->GetPointCount(count); // Ohio: an entry without children
    EXPECT_EQ(0, count);
}

// Two checks act at different moments. First, each poll record must have an entry: the second case
// lacks Iowa, so nothing is posted even though Ohio is fine. Then entries are handled one by one:
// the first case names all three states and passes that check, posts Ohio, and stops at "ohio",
// which matches no record because case counts.
TEST(DataFormatsTest, GeometryStopsAtTheFirstFailure)
{
    const struct
    {
        const char* geometry;
        // A state is posted only after its children are read: Iowa with an incomplete triangle is
        // missing from the list although Ohio before it was posted.
        std::vector<std::string> ready; // posted before the failure
        int code;                       // 0: E_FAIL returned; else the exception's code
        const char* name;               // the attribute looked for
    } cases[] = {
        {"<VotescapePoints><s name='Ohio'/><s name='ohio'/><s name='Iowa'/><s name='Utah'/></VotescapePoints>",
         {"Ohio"}, 0, ""},
        // A record that names no state of the map: refused before anything is announced.
        {"<VotescapePoints><s name='Ohio'/><s name='Utah'/><s name='Texas'/></VotescapePoints>", {}, 0, ""},
        {"<VotescapePoints><s name='Ohio'/><s name='Iowa'><triangle first='0' second='1'/></s><s name='Utah'/>"
         "</VotescapePoints>",
         {"Ohio"}, ATTRIBUTE_NOT_FOUND, "third"},
        {"<VotescapePoints><s name='Iowa'><point x='1'/></s><s name='Ohio'/><s name='Utah'/></VotescapePoints>", {},
         ATTRIBUTE_NOT_FOUND, "y"},
        {"<VotescapePoints><s nom='Iowa'/></VotescapePoints>", {}, ATTRIBUTE_NOT_FOUND, "name"},
        {"<Points/>", {}, ELEMENT_NOT_FOUND, "VotescapePoints"},
    };
    for (const auto& c : cases)
    {
        SDocument input(kPoll, c.geometry);
        CFakeTarget target;
        ASSERT_EQ(S_OK, ReadPollDocument(input.document, target));
        if (c.code == 0)
        {
            EXPECT_EQ(E_FAIL, ReadGeometryDocument(input.document, target)) << c.geometry;
            // A returned failure comes with exactly one reason.
            EXPECT_EQ(1u, target.refusals.size()) << c.geometry;
        }
        else
        {
            XMLException e = Thrown([&] { ReadGeometryDocument(input.document, target); });
            EXPECT_EQ(c.code, e.code) << c.geometry;
            EXPECT_EQ(c.name, e.text) << c.geometry;
        }
        EXPECT_EQ(c.ready, target.Ready()) << c.geometry;
        // Completion must not be announced after a failure, even when some states were already
        // posted.
        EXPECT_EQ(0, target.completes) << c.geometry;
    }
}

// A document that cannot describe a real count is refused whole, naming the first reason; one
// that can is read, its long texts cut on a character boundary.
TEST(DataFormatsTest, PollDocumentsThatCannotDescribeARealCountAreRefusedWhole)
{
    // Wraps bare state elements in a root with valid attributes, so that a case can fail only
    // through the states it lists.
    auto poll = [](const std::string& states, const std::string& header = "date='d' republican='r' democrat='d'") {
        return "<Votescape " + header + " minor='0' major='1'>" + states + "</Votescape>";
    };
    // Numbers the names S0, S1 and so on, because equal names would be refused as duplicates
    // before the limit under test is reached.
    auto many = [](int count, const char* attributes) {
        std::string states;
        for (int i = 0; i < count; ++i)
            states += "<s name='S" + std::to_string(i) + "' " + attributes + "/>";
        return states;
    };
    // One byte over the limit of 256; dropping the first character with substr(1) gives the
    // longest name still accepted.
    const std::string longName(257, 'N');
    // Limits are tried on both sides where they matter. With 196 votes each, S0 and S1 reach 392
    // and S2 brings 588, past 538, so S2 is named. Percentages must lie from 0 to 100 and sum to
    // at most 100: 50 and 50 pass, 51 and 50 do not. District names share one namespace across all
    // states, and a state's districts may hold as many votes as it does but no more: 3 and 2
    // against 4 is refused.
    const struct
    {
        const char* what;
        std::string poll;
        // A number that fits is quoted back as a number, while text that is not a plain integer,
        // or has too many digits, is quoted as written. Signs and leading zeros are fine: "+049"
        // is 49 and "0017" is 17.
        const char* refusal; // empty: read
    } cases[] = {
        {"Texas twice", poll("<s name='Texas' votes='40'/><s name='Ohio' votes='17'/><s name='Texas' votes='40'/>"),
         "Texas appears twice"},
        {"votes of 2^31-1", poll("<s name='Ohio' votes='2147483647'/>"), "Ohio has 2147483647 electoral votes"},
        {"votes of -1", poll("<s name='Ohio' votes='-1'/>"), "Ohio has -1 electoral votes"},
        {"votes of 539", poll("<s name='Ohio' votes='539'/>"), "Ohio has 539 electoral votes"},
        {"votes adding up to 9996", many(51, "votes='196'"), "the electoral votes add up past 538 at S2"},
        {"a percentage of 1000", poll("<s name='Iowa' democrat='40' republican='1000'/>"),
         "Iowa has a republican percentage of 1000"},
        {"a percentage of -5", poll("<s name='Iowa' democrat='-5'/>"), "Iowa has a democrat percentage of -5"},
        {"a percentage of 2^31-1", poll("<s name='Iowa' democrat='2147483647'/>"),
         "Iowa has a democrat percentage of 2147483647"},
        {"65 states", many(65, "votes='0'"), "more than 64 states"},
        {"a state name of 257 bytes", poll("<s name='" + longName + "'/>"), "a state name longer than 256 bytes"},
        {"the first reason is named", poll("<s name='A' votes='600'/><s name='A' democrat='101'/>"),
         "A has 600 electoral votes"},
        // Numbers are plain integers: strtol would read these as 49, 1, 0, 0 and 12.
        {"a fraction", poll("<s name='Ohio' republican='49.9' democrat='49'/>"),
         "Ohio has a republican percentage of \"49.9\", not a whole number"},
        {"an exponent", poll("<s name='Ohio' democrat='1e9'/>"),
         "Ohio has a democrat percentage of \"1e9\", not a whole number"},
        {"hexadecimal", poll("<s name='Ohio' democrat='0x32'/>"),
         "Ohio has a democrat percentage of \"0x32\", not a whole number"},
        {"an empty percentage", poll("<s name='Ohio' democrat=''/>"),
         "Ohio has a democrat percentage of \"\", not a whole number"},
        {"a sign alone", poll("<s name='Ohio' votes='-'/>"), "Ohio has \"-\" electoral votes, not a whole number"},
        {"digits then text", poll("<s name='Ohio' votes='12abc'/>"),
         "Ohio has \"12abc\" electoral votes, not a whole number"},
        {"a trailing space", poll("<s name='Ohio' votes='12 '/>"), "Ohio has \"12 \" electoral votes, not a whole number"},
        {"eleven digits", poll("<s name='Ohio' votes='99999999999'/>"),
         "Ohio has \"99999999999\" electoral votes, not a whole number"},
        {"a version with a fraction", "<Votescape date='d' republican='r' democrat='d' minor='0' major='1.0'/>",
         "the major version \"1.0\" is not a whole number"},
        {"percentages adding up to 101", poll("<s name='Ohio' republican='51' democrat='50'/>"),
         "Ohio's percentages add up to 101, past 100"},
        {"100 and 100", poll("<s name='Ohio' republican='100' democrat='100'/>"), "Ohio's percentages add up to 200, past 100"},
        {"signs and leading zeros", poll("<s name='Ohio' republican='+049' democrat='-0' votes='0017'/>"), ""},
        {"percentages adding up to 100", poll("<s name='Ohio' republican='50' democrat='50'/>"), ""},
        {"538 in all, 64 states, 0 and 100 percent", many(63, "votes='0' democrat='0' republican='100'") +
                                                           "<s name='Last' votes='538'/>",
         ""},
        {"a state name of 256 bytes", poll("<s name='" + longName.substr(1) + "'/>"), ""},
        // Districts: the same rules for their figures, and no more votes than their state's.
        {"a district twice",
         poll("<s name='Maine' votes='4'><district name='ME-2' votes='1'/><district name='ME-2' votes='1'/></s>"),
         "ME-2 appears twice"},
        {"a district of another state's name",
         poll("<s name='Maine' votes='4'><district name='X-1' votes='1'/></s>"
              "<s name='Iowa' votes='6'><district name='X-1' votes='1'/></s>"),
         "X-1 appears twice"},
        {"a district's fraction", poll("<s name='Maine' votes='4'><district name='ME-2' democrat='44.5'/></s>"),
         "ME-2 has a democrat percentage of \"44.5\", not a whole number"},
        {"a district's percentages adding up to 101",
         poll("<s name='Maine' votes='4'><district name='ME-2' democrat='47' republican='54'/></s>"),
         "ME-2's percentages add up to 101, past 100"},
        {"a district's votes of 539", poll("<s name='Maine' votes='4'><district name='ME-2' votes='539'/></s>"),
         "ME-2 has 539 electoral votes"},
        {"districts with more votes than their state",
         poll("<s name='Maine' votes='4'><district name='ME-1' votes='3'/><district name='ME-2' votes='2'/></s>"),
         "Maine's districts have 5 electoral votes, more than its 4"},
        {"districts of a state without votes", poll("<s name='Maine'><district name='ME-1' votes='1'/></s>"),
         "Maine's districts have 1 electoral votes, more than its 0"},
        {"65 districts", poll("<s name='Big' votes='100'>" + [] {
                                  std::string districts;
                                  // Distinct names and no votes, so that the count of 65 against
                                  // the limit of 64 is the one rule broken.
                                  for (int i = 0; i < 65; ++i)
                                      districts += "<district name='B-" + std::to_string(i) + "'/>";
                                  return districts;
                              }() + "</s>"),
         "Big has more than 64 districts"},
        {"a district name of 257 bytes", poll("<s name='Maine' votes='4'><district name='" + longName + "'/></s>"),
         "a district name longer than 256 bytes"},
        {"districts with all of their state's votes, and what is not a district",
         poll("<s name='Maine' votes='2'><district name='ME-1' votes='1' democrat='100' republican='0'/>"
              "<district name='ME-2' votes='1'/><poll votes='900' democrat='x'/></s>"),
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Some rows are complete documents already and others, such as those from many(), are bare
        // states that still need the root. Searching with rfind from position 0 can only match at
        // the very start, which makes it a prefix test.
        std::string text = c.poll.rfind("<Votescape", 0) == 0 ? c.poll : poll(c.poll);
        SDocument input(text.c_str());
        CFakeTarget target;
        HRESULT hr = ReadPollDocument(input.document, target);
        if (*c.refusal)
        {
            EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), hr);
            // Compares the whole list, so a second reason would fail too: the state with 600 votes
            // is followed by a duplicate with 101 percent, and only the votes are named.
            EXPECT_EQ(std::vector<std::string>{c.refusal}, target.refusals);
            // No header and no records means the content is checked before anything is handed
            // over. A missing attribute differs here, as its exception can leave earlier records
            // behind.
            EXPECT_EQ(0, target.headers);
            EXPECT_TRUE(target.records.empty());
        }
        else
        {
            EXPECT_EQ(S_OK, hr);
            EXPECT_TRUE(target.refusals.empty());
            EXPECT_EQ(1, target.headers);
        }
    }
}

// Descriptive texts that are too long are shortened and the document is still read, unlike state
// and district names, which are refused above 256 bytes.
TEST(DataFormatsTest, LongTextsAreCutOnACharacterBoundary)
{
    // 255 bytes then a two-byte character: the cut at 256 would split it, so it goes whole.
    const std::string head(255, 'a');
    // The two-byte character takes bytes 256 and 257. Cutting at 256 would keep half of it and
    // leave invalid UTF-8, so 255 bytes remain. The 7 MiB behind it make sure that length alone
    // does not stop the reading.
    const std::string split = head + "\xC3\xA9" + std::string(7 * 1024 * 1024, 'x');
    // Single-byte characters up to the limit: the cut falls exactly at 256 and only "tail" is
    // lost.
    const std::string whole(256, 'b');
    std::string text = "<Votescape date='" + split + "' republican='" + whole + "tail' democrat='Dem' minor='0' major='1'>"
                       "<s name='Ohio' source='" + split + "'/></Votescape>";
    SDocument input(text.c_str());
    CFakeTarget target;
    ASSERT_EQ(S_OK, ReadPollDocument(input.document, target));
    EXPECT_EQ(head, target.date);
    EXPECT_EQ(whole, target.republican);
    EXPECT_EQ("Dem", target.democrat);
    ASSERT_EQ(1u, target.records.size());
    std::string source;
    target.Record(0)->GetSource(source);
    // The source of a record follows the same rule as the header texts.
    EXPECT_EQ(head, source);
}

// Holds the data file to all the rules above, so an edit to it that breaks one, such as votes past
// 538 in all, fails here.
TEST(DataFormatsTest, TheShippedPollDocumentIsRead)
{
    XMLDocument document;
    // The directory macro is a string literal joined to the path at compile time, so the test does
    // not depend on the working directory.
    document.ParseFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    CFakeTarget target;
    // The checks here are EXPECT and not ASSERT, so a failed one still goes on to the Close at the
    // end; no SDocument does it in this test.
    EXPECT_EQ(S_OK, ReadPollDocument(document, target));
    EXPECT_TRUE(target.refusals.empty());
    EXPECT_EQ(51u, target.records.size());
    document.Close();
}

} // namespace
