/*
 * Checks how XML from strings and files becomes a tree of nodes, and which XMLException comes out
 * when a parse or a lookup fails. A test parses into an XMLDocument, walks the tree by name and
 * then calls Close, which frees the tree along with a parser or file left over from a failed
 * parse. Nodes and their text belong to that tree, so they are read before Close. Later tests
 * cover input size, nesting depth, memory limits and parsing on several threads.
 */
#include "data/format/XMLDocument.h"

#include "TestFiles.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

struct SParseFailure
{
    const char* text;
    int line;
};

TEST(XMLDocumentTest, ParseStringFailuresCarryTheParsersLine)
{
    const SParseFailure cases[] = {
        {"", 0},                                  // empty: nothing fed
        {"<a>", 1},                               // never closed
        {"<a>\n<b></a>", 2},                      // mismatched tag on line 2
        {"<a/>\n\n<b/>", 3},                      // a second top-level element
        {"not xml at all", 1},                    // text, no markup
        {"<html><body>500</body>\n", 2},          // an error page cut short
        {"<a x='1' x='2'/>", 1},                  // duplicate attribute
    };
    for (const SParseFailure& c : cases)
    {
        XMLDocument document;
        XMLException e = Thrown([&] { document.ParseString(c.text); });
        EXPECT_EQ(PARSE_ERROR, e.code) << c.text;
        EXPECT_EQ(c.line, e.line) << c.text;
        EXPECT_EQ("", e.text) << c.text;
        document.Close();
    }
}

TEST(XMLDocumentTest, ParseStringStopsAtTheFirstNul)
{
    // The length is passed because the constructor would otherwise stop at the NUL: ten characters
    // of element, the NUL and three of "<b>" make 14. If the parser saw that second element, the
    // parse would fail.
    std::string text("<a v='1'/>\0<b>", 14);
    XMLDocument document;
    document.ParseString(text.c_str());
    EXPECT_STREQ("1", document.GetChild("a")->GetAttribute("v")->text);
    document.Close();
}

TEST(XMLDocumentTest, ParseFileOfNothingReadableIsAFileError)
{
    CTempDir dir;
    // A folder exists but cannot be read as a file; it must give the same error as a missing path,
    // not a parse error for empty input.
    for (std::string path : {dir.File("missing.xml"), dir.Path()})
    {
        XMLDocument document;
        XMLException e = Thrown([&] { document.ParseFile(path.c_str()); });
        EXPECT_EQ(FILE_ERROR, e.code) << path;
        EXPECT_EQ(0, e.line);
        EXPECT_EQ("", e.text);
        document.Close();
    }
}

TEST(XMLDocumentTest, LookupsMatchWholeNamesCaseSensitivelyFirstWins)
{
    XMLDocument document;
    document.ParseString("<root>\n"
                         "  <item n='first' empty=''/>\n"
                         "  <item n='second'/>\n"
                         "  <Other/>\n"
                         "</root>");
    XMLNode* root = document.GetChild("root");
    EXPECT_EQ(1, root->line);
    ASSERT_EQ(3, root->GetChildCount());

    XMLNode* item = root->GetChild("item");
    EXPECT_STREQ("first", item->GetAttribute("n")->text);
    EXPECT_EQ(2, item->line);
    // An attribute names its element as parent and shares its line, so an error about a value can
    // point to the place in the document.
    EXPECT_EQ(item, item->GetAttribute("n")->parent);
    EXPECT_EQ(item->line, item->GetAttribute("n")->line);
    ASSERT_NE(nullptr, item->GetAttribute("empty")->text);
    EXPECT_STREQ("", item->GetAttribute("empty")->text);
    EXPECT_EQ(nullptr, item->FindAttribute("N"));
    // "em" is the start of "empty", so a comparison by prefix would find it.
    EXPECT_EQ(nullptr, item->FindAttribute("em"));

    XMLException missingChild = Thrown([&] { root->GetChild("other"); });
    EXPECT_EQ(ELEMENT_NOT_FOUND, missingChild.code);
    EXPECT_EQ(1, missingChild.line);
    EXPECT_EQ("other", missingChild.text);

    XMLException missingTop = Thrown([&] { document.GetChild("Root"); });
    EXPECT_EQ(ELEMENT_NOT_FOUND, missingTop.code);
    EXPECT_EQ(0, missingTop.line);
    EXPECT_EQ("Root", missingTop.text);

    XMLException missingAttribute = Thrown([&] { root->GetChildAt(1)->GetAttribute("empty"); });
    EXPECT_EQ(ATTRIBUTE_NOT_FOUND, missingAttribute.code);
    EXPECT_EQ(3, missingAttribute.line);
    EXPECT_EQ("empty", missingAttribute.text);
    document.Close();
}

TEST(XMLDocumentTest, CharacterDataKeepsEachNonBlankPieceWhole)
{
    // Text arrives in pieces; blank ones are dropped and the others are joined unchanged. The line
    // break in "first\nsecond" is a blank piece of its own and vanishes, while the spaces in "
    // padded  " belong to a piece with letters and stay. Text around child elements is joined as
    // well, giving "xyz", but "inner" stays with its own element.
    struct SCase
    {
        const char* text;
        const char* expected; // null: no text collected
    } cases[] = {
        {"<a>  \n\t \r\n </a>", nullptr},
        {"<a>first\nsecond</a>", "firstsecond"},
        {"<a>one two</a>", "one two"},
        {"<a>  padded  </a>", "  padded  "},
        {"<a>x<b/>y<c>inner</c>z</a>", "xyz"},
        {"<a>fish &amp; chips</a>", "fish & chips"},
        {"<a><![CDATA[<raw>]]></a>", "<raw>"},
    };
    for (const SCase& c : cases)
    {
        XMLDocument document;
        document.ParseString(c.text);
        const char* text = document.GetChild("a")->text;
        if (c.expected)
            EXPECT_STREQ(c.expected, text) << c.text;
        else
            EXPECT_EQ(nullptr, text) << c.text;
        document.Close();
    }
}

TEST(XMLDocumentTest, FileReadInPiecesJoinsTextAndNamesSplitBetweenThem)
{
    // Names, values and text far longer than one 256-byte read of the file.
    std::string longName(700, 'n');
    std::string longValue(900, 'v');
    std::string longText(1000, 't');
    CTempDir dir;
    // Even the shortest of the three, the 700-character name, cannot fit in two reads, so a piece
    // from the middle of a token has to be carried over.
    std::string path = dir.Write("long.xml", "<" + longName + " value='" + longValue + "'>" + longText + "</" +
                                                 longName + ">\n");
    XMLDocument document;
    document.ParseFile(path.c_str());
    XMLNode* element = document.GetChild(longName.c_str());
    EXPECT_EQ(longValue, element->GetAttribute("value")->text);
    EXPECT_EQ(longText, element->text);
    // A parse that succeeds lets go of the file and parser itself, before Close; a failed one
    // keeps both.
    EXPECT_EQ(nullptr, document.file);
    EXPECT_EQ(nullptr, document.parser);
    document.Close();
}

TEST(XMLDocumentTest, DeclaredEncodingIsDeliveredAsUtf8)
{
    XMLDocument document;
    // In ISO-8859-1 the byte e9 is one accented letter; in UTF-8 it takes the two bytes c3 a9.
    // Both attribute values and text are converted.
    document.ParseString("<?xml version='1.0' encoding='ISO-8859-1'?><a v='caf\xe9'>\xe9t\xe9</a>");
    XMLNode* a = document.GetChild("a");
    EXPECT_STREQ("caf\xc3\xa9", a->GetAttribute("v")->text);
    EXPECT_STREQ("\xc3\xa9t\xc3\xa9", a->text);
    document.Close();
}

TEST(XMLDocumentTest, SecondParseAddsASecondTopLevelElement)
{
    CTempDir dir;
    std::string geometry = dir.Write("points.xml", "<VotescapePoints><s name='A'/></VotescapePoints>");
    XMLDocument document;
    document.ParseString("<Votescape date='d'/>");
    document.ParseFile(geometry.c_str());
    ASSERT_EQ(2, document.GetChildCount());
    EXPECT_STREQ("d", document.GetChild("Votescape")->GetAttribute("date")->text);
    EXPECT_STREQ("A", document.GetChild("VotescapePoints")->GetChild("s")->GetAttribute("name")->text);
    EXPECT_EQ(&document, document.GetChild("Votescape")->parent);
    EXPECT_STREQ("", document.name);
    EXPECT_EQ(0, document.line);
    document.Close();
    EXPECT_EQ(0, document.GetChildCount());
}

TEST(XMLDocumentTest, FailedParseKeepsItsPartsUntilClose)
{
    CTempDir dir;
    std::string path = dir.Write("broken.xml", "<top><kept a='1'/>\n<broken></top>");
    XMLDocument document;
    XMLException e = Thrown([&] { document.ParseFile(path.c_str()); });
    EXPECT_EQ(PARSE_ERROR, e.code);
    EXPECT_EQ(2, e.line);
    // After the exception the parser and file are still held, and the elements read before the
    // error can be looked up. Code that catches the exception still has to call Close to release
    // them.
    EXPECT_NE(nullptr, document.parser);
    EXPECT_NE(nullptr, document.file);
    ASSERT_EQ(1, document.GetChildCount());
    EXPECT_STREQ("1", document.GetChild("top")->GetChild("kept")->GetAttribute("a")->text);
    document.Close(); // the sanitizer builds check that parser, file and tree are freed
    EXPECT_EQ(nullptr, document.parser);
    EXPECT_EQ(nullptr, document.file);
}

TEST(XMLDocumentTest, DeepNestingIsFreedWithoutExhaustingTheStack)
{
    // Freeing the tree with one recursive call per level would need 200000 stack frames. There is
    // nothing to compare: the test passes by reaching its end.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    XMLDocument document;
    document.ParseString(text.c_str());
    document.Close();
}

// Documents from outside parse under a memory limit: a few megabytes that would become a
// tree of hundreds fail as a parse that ran out of memory; what fits is unchanged.
TEST(XMLDocumentTest, AMemoryLimitBoundsParserAndTreeTogether)
{
    // The repeated inputs are at least twice this size. The long attribute value, at 230 KiB, is
    // smaller than the limit by itself and fails only because the memory for parser and tree
    // counts together.
    const size_t kLimit = 256 * 1024;
    // Adds whole pieces until the text reaches 512 KiB, then the tail, so no piece is cut and the
    // result stays well formed when head and tail match.
    auto repeated = [](const std::string& head, const std::string& piece, const std::string& tail) {
        std::string text = head;
        while (text.size() < 512 * 1024)
            text += piece;
        return text + tail;
    };
    std::string attributes = "<a";
    // The names are numbered because a repeated attribute is itself a parse error and would hide
    // the effect of the limit.
    for (int i = 0; attributes.size() < 512 * 1024; ++i)
        attributes += " a" + std::to_string(i) + "=''";
    attributes += "/>";
    const struct
    {
        const char* what;
        std::string text;
        bool fits;
    } cases[] = {
        {"tiny elements", repeated("<r>", "<a/>", "</r>"), false},
        {"deep nesting", repeated("", "<a>", ""), false}, // never closed: fails either way, but early
        {"thousands of attributes", attributes, false},
        {"a long text", repeated("<r>", "text ", "</r>"), false},
        {"a long attribute value", "<r v='" + std::string(230 * 1024, 'v') + "'/>", false},
        {"a small document", "<r><a x='1'/>text</r>", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        XMLDocument document;
        document.SetMemoryLimit(kLimit);
        if (c.fits)
        {
            document.ParseString(c.text.c_str());
            EXPECT_EQ(1, document.GetChildCount());
        }
        else
        {
            XMLException e = Thrown([&] { document.ParseString(c.text.c_str()); });
            EXPECT_EQ(PARSE_ERROR, e.code);
        }
        document.Close();

        // Without a limit the same bytes parse (the deep nesting aside, which is not closed).
        if (c.what != std::string("deep nesting"))
        {
            // Running out of memory gives the same PARSE_ERROR as bad markup. That this parse
            // succeeds shows that the limit, not the text, caused the failure above.
            XMLDocument unbounded;
            unbounded.ParseString(c.text.c_str());
            EXPECT_EQ(1, unbounded.GetChildCount());
            unbounded.Close();
        }
    }

    // The limit is per parse setting: a bounded download, then the unbounded geometry file.
    CTempDir dir;
    std::string big = dir.Write("big.xml", repeated("<g>", "<p x='1' y='2'/>", "</g>"));
    XMLDocument document;
    document.SetMemoryLimit(kLimit);
    document.ParseString("<Votescape date='d'/>");
    // Zero lifts the limit. The tree of the first parse stays, so two top-level elements are
    // expected after the second.
    document.SetMemoryLimit(0);
    document.ParseFile(big.c_str());
    EXPECT_EQ(2, document.GetChildCount());
    document.Close();
}

TEST(XMLDocumentTest, DocumentsParseOnSeveralThreadsAtOnce)
{
    // Each parse keeps its parser in its own document: no process-wide slot to share.
    auto parseMany = [](int seed, bool* ok) {
        for (int round = 0; round < 200; ++round)
        {
            std::string value = std::to_string(seed * 1000 + round);
            std::string text = "<r>\n";
            for (int line = 0; line < seed + 2; ++line)
                text += "<e v='" + value + "'/>\n";
            text += "<last/></r>";
            XMLDocument document;
            document.ParseString(text.c_str());
            XMLNode* root = document.GetChild("r");
            *ok = *ok && root->GetChildCount() == seed + 3 && root->GetChild("last")->line == seed + 4 &&
                  value == root->GetChild("e")->GetAttribute("v")->text;
            document.Close();
        }
    };
    // Each thread writes only its own element, and the array is read after every join, so no lock
    // is needed.
    bool ok[3] = {true, true, true};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(parseMany, i, &ok[i]);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(ok[0] && ok[1] && ok[2]);
}

} // namespace
