// SString and SWString: block header, sharing, copy-on-write, length recount, growth.
#include "simple/SString.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Simple::FormatString;
using Simple::SString;
using Simple::SWString;

// The header in front of the characters.
struct Header
{
    // A fresh block starts at 1 and each string sharing it adds one.
    int32_t refCount;
    // Blocks made by SWString leave the terminator out of this count, while FormatString's count
    // includes it.
    int32_t capacity;
    // The stored text length, or -1 while it has yet to be counted; GetLength fills it in.
    int32_t length;
};
// Steps back one Header from the characters, so the pointer must be the non-null start of a
// block's text. A string without a block, or a pointer into the middle of the text, would read
// unrelated memory.
const Header& HeaderOf(const void* text)
{
    return *(reinterpret_cast<const Header*>(text) - 1);
}

// Copies up to the terminator, ignoring the stored length. A string without a block gives the same
// result as an empty one, so tests that care about the difference compare the pointer itself.
std::u16string Text(const SWString& s)
{
    const WCHAR* p = s;
    return p ? std::u16string(p) : std::u16string();
}

TEST(FormatString, MeasuresOnceIntoABlockOneLongerThanTheText)
{
    SString s = FormatString("%s %d%%", "Texas", 55);
    ASSERT_NE(static_cast<const char*>(s), nullptr);
    EXPECT_STREQ(s, "Texas 55%");
    // The text has 9 characters, and one more for the terminator makes 10.
    EXPECT_EQ(HeaderOf(s).capacity, 10);
    EXPECT_EQ(HeaderOf(s).refCount, 1);
    EXPECT_EQ(HeaderOf(s).length, -1);

    std::string longText(5000, 'x');
    SString big = FormatString("<%s>", longText.c_str());
    EXPECT_EQ(std::string(big), "<" + longText + ">");
    // 5000 characters and two brackets make 5002, plus one for the terminator.
    EXPECT_EQ(HeaderOf(big).capacity, 5003);
}

TEST(FormatString, AnUnformattableFormatGivesTheEmptyTextInACapacityZeroBlock)
{
    SString s = FormatString(nullptr);
    ASSERT_NE(static_cast<const char*>(s), nullptr);
    EXPECT_STREQ(s, "");
    EXPECT_EQ(HeaderOf(s).capacity, 0);
}

TEST(SString, CopiesShareTheBlockAndReleaseLeavesTheOtherIntact)
{
    SString empty;
    empty.Release(); // nothing to release
    EXPECT_EQ(static_cast<const char*>(empty), nullptr);
    // c_str() puts an empty text in place of the null that the conversion operator returns.
    EXPECT_STREQ(empty.c_str(), "");

    SString a = FormatString("abc");
    {
        SString b = a;
        EXPECT_EQ(static_cast<const char*>(b), static_cast<const char*>(a));
        EXPECT_EQ(HeaderOf(a).refCount, 2);
    }
    EXPECT_EQ(HeaderOf(a).refCount, 1);
    a = a; // self-assignment must not free the block
    EXPECT_STREQ(a, "abc");
}

TEST(SWString, ConstructionAndAssignmentFromText)
{
    SWString fromNull(nullptr);
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_EQ(static_cast<const WCHAR*>(fromNull), nullptr);

    SWString part(u"abcdef", 3);
    EXPECT_EQ(Text(part), u"abc");
    EXPECT_EQ(HeaderOf(part).capacity, 3);
    // The constructor was told the length and stores it, so nothing is left to count.
    EXPECT_EQ(HeaderOf(part).length, 3);

    SWString whole(u"abcdef");
    EXPECT_EQ(whole.GetLength(), 6);

    // Assigning a string's own characters to it reads them before the block goes.
    EXPECT_TRUE(whole.Assign(static_cast<const WCHAR*>(whole) + 2));
    // Skipping two of the six characters leaves four, taken from the very block being replaced.
    EXPECT_EQ(Text(whole), u"cdef");

    // Null is accepted and succeeds, leaving no block at all rather than a block with an empty
    // text.
    EXPECT_TRUE(whole.Assign(nullptr));
    EXPECT_EQ(static_cast<const WCHAR*>(whole), nullptr);
}

TEST(SWString, CopiesShareAndReleasingOneLeavesTheOtherWithCountOne)
{
    SWString a(u"path");
    SWString b(a);
    EXPECT_EQ(static_cast<const WCHAR*>(a), static_cast<const WCHAR*>(b));
    EXPECT_EQ(HeaderOf(a).refCount, 2);
    SWString c;
    c = b;
    EXPECT_EQ(HeaderOf(a).refCount, 3);
    c = c;
    EXPECT_EQ(HeaderOf(a).refCount, 3);
    b.Release();
    c.Release();
    EXPECT_EQ(static_cast<const WCHAR*>(b), nullptr);
    EXPECT_EQ(HeaderOf(a).refCount, 1);
    EXPECT_EQ(Text(a), u"path");
}

TEST(SWString, GetBufferOnASharedBlockCopiesIt)
{
    SWString a(u"hello");
    SWString b(a);
    const WCHAR* shared = a;

    // Five characters would fit, but the block is shared and the caller is about to write, so b
    // must get its own. The length becomes -1 because that write may change it.
    WCHAR* buffer = b.GetBuffer(8);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(buffer, shared);
    EXPECT_EQ(HeaderOf(buffer).refCount, 1);
    EXPECT_EQ(HeaderOf(buffer).capacity, 8);
    EXPECT_EQ(HeaderOf(buffer).length, -1);
    EXPECT_EQ(HeaderOf(shared).refCount, 1);
    EXPECT_EQ(std::u16string(buffer), u"hello"); // the text (and its end) came along

    buffer[0] = u'j';
    EXPECT_EQ(Text(a), u"hello");
    EXPECT_EQ(Text(b), u"jello");

    // A smaller request on a shared block keeps only what fits.
    SWString c(a);
    WCHAR* small = c.GetBuffer(2);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(HeaderOf(small).capacity, 2);
    // The cut text is still terminated, right after the second character.
    EXPECT_EQ(std::u16string(small), u"he");
}

TEST(SWString, GetLengthCountsOnceAfterAWriteThroughGetBuffer)
{
    SWString s;
    WCHAR* buffer = s.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(HeaderOf(buffer).capacity, 10);
    // The terminator has a slot of its own beyond the capacity, so index 10 is readable in a block
    // of 10.
    EXPECT_EQ(buffer[10], 0);
    buffer[0] = u'a';
    buffer[1] = u'b';
    buffer[2] = 0;
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(HeaderOf(buffer).length, 2);
    buffer[1] = 0; // not through GetBuffer: the stored length stands
    EXPECT_EQ(s.GetLength(), 2);

    // An unshared block big enough stays in place; the length is counted again.
    WCHAR* again = s.GetBuffer(4);
    // A request for 4 fits in 10, so neither the address nor the capacity changes. The length is
    // forgotten, though, and the next count sees the zero written to buffer[1] above.
    EXPECT_EQ(again, buffer);
    EXPECT_EQ(HeaderOf(again).capacity, 10);
    EXPECT_EQ(s.GetLength(), 1);

    // Growing keeps the text.
    WCHAR* grown = s.GetBuffer(100);
    ASSERT_NE(grown, nullptr);
    // GetBuffer grows to exactly the size asked for, without the doubling that Append does.
    // Pointers taken before such a call must not be used after it.
    EXPECT_EQ(HeaderOf(grown).capacity, 100);
    EXPECT_EQ(grown[100], 0);
    EXPECT_EQ(Text(s), u"a");
    EXPECT_EQ(s.GetBuffer(-1), nullptr);
}

TEST(SWString, AppendGrowsToTheLargerOfTwiceTheCapacityAndTheNewLength)
{
    struct Case
    {
        int appended;
        // Starting from 10 of 10, twice the capacity is 20. Appending 1 needs only 11 and gets 20,
        // appending 11 needs 21 and gets 21, and appending 30 needs 40.
        int capacity;
    } cases[] = {{1, 20}, {10, 20}, {11, 21}, {30, 40}};
    for (const Case& c : cases)
    {
        SWString s(u"0123456789");
        ASSERT_EQ(HeaderOf(s).capacity, 10);
        std::u16string extra(size_t(c.appended), u'x');
        ASSERT_TRUE(s.Append(extra.c_str()));
        EXPECT_EQ(HeaderOf(s).capacity, c.capacity) << c.appended;
        EXPECT_EQ(s.GetLength(), 10 + c.appended);
        EXPECT_EQ(Text(s), u"0123456789" + extra);
    }

    // Room to spare: nothing moves.
    SWString roomy;
    // Makes an empty text with room for 16 and an uncounted length, so Append has to find the end
    // itself.
    roomy.GetBuffer(16)[0] = 0;
    const WCHAR* before = roomy;
    ASSERT_TRUE(roomy.Append(u"abc"));
    ASSERT_TRUE(roomy.Append(u'd'));
    EXPECT_EQ(static_cast<const WCHAR*>(roomy), before);
    EXPECT_EQ(Text(roomy), u"abcd");
    // A count of 0 succeeds and adds nothing; the count of 2 below takes only the first two
    // characters.
    EXPECT_TRUE(roomy.Append(u"zzz", 0));
    EXPECT_TRUE(roomy.Append(u"xyz", 2));
    EXPECT_EQ(Text(roomy), u"abcdxy");
}

TEST(SWString, AppendCopiesASharedBlockToExactlyTheNewLength)
{
    SWString a(u"base");
    SWString b(a);
    ASSERT_TRUE(b.Append(u"/more"));
    EXPECT_EQ(Text(a), u"base");
    EXPECT_EQ(Text(b), u"base/more");
    EXPECT_EQ(HeaderOf(a).refCount, 1);
    // Four characters and five more make 9, and a is left as the only owner of the old block.
    EXPECT_EQ(HeaderOf(b).capacity, 9);

    SWString empty;
    ASSERT_TRUE(empty.Append(u"abc"));
    EXPECT_EQ(HeaderOf(empty).capacity, 3);
}

TEST(SWString, AppendingItselfSurvivesTheBlockMoving)
{
    SWString s(u"abc");
    // The source is the string's own block, which is full at 3 and must be replaced to hold 6. The
    // old characters have to stay readable until they are copied.
    ASSERT_TRUE(s.Append(s));
    EXPECT_EQ(Text(s), u"abcabc");
    // Offset 4 of "abcabc" is "bc", and the block is full again at 6, so this source lies in a
    // block about to be replaced too.
    ASSERT_TRUE(s.Append(static_cast<const WCHAR*>(s) + 4, 2));
    EXPECT_EQ(Text(s), u"abcabcbc");
}

} // namespace
