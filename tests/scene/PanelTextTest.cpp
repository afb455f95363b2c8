// The panel's worked-out words: the lead and its kind, and long lines cut to fit.
#include "scene/PanelText.h"

#include <gtest/gtest.h>

TEST(PanelText, TheLeadNamesItsLeaderMarginAndKind)
{
    struct SCase
    {
        int democrat, republican;
        const char *democratName, *republicanName, *expected;
    } cases[] = {
        {48, 49, "Harris", "Trump", "Trump +1, toss-up"},
        {50, 48, "Harris", "Trump", "Harris +2, toss-up"},
        {51, 48, "Harris", "Trump", "Harris +3, lean"},    // 3 points is no longer a toss-up
        {44, 51, "Harris", "Trump", "Trump +7, lean"},
        {42, 50, "Harris", "Trump", "Trump +8"},           // 8 points is safe
        {60, 34, "Harris", "Trump", "Harris +26"},
        {48, 48, "Harris", "Trump", "Tied"},
        {0, 0, "", "", "Tied"},
        {52, 50, "", "", "Democrat +2, toss-up"},
        {-5, 2147483647, "Ana", "B\xC3\xA9la", "B\xC3\xA9la +2147483652"}, // no overflow
    };
    for (const SCase& c : cases)
        EXPECT_EQ(LeadText(c.democrat, c.republican, c.democratName, c.republicanName), c.expected)
            << c.democrat << " to " << c.republican;
}

// The districts' column beside the figures: where it starts and what it says, every character
// 10 wide, spaces 5.
TEST(PanelText, DistrictsAreListedOneALineBesideTheFiguresAndClearOfThem)
{
    const CharacterWidth widthOf = [](uint32_t c) { return c == ' ' ? 5.0f : 10.0f; };
    std::vector<SDistrict> districts(3);
    districts[0] = {"NE-1", "", 40, 56, 1};
    districts[1] = {"NE-2", "", 52, 42, 1};
    districts[2] = {"NE-3", "", 47, 47, 1};
    struct Case
    {
        std::string democrat, republican;
        float figuresRight, left, right;
        float expectedLeft;
        std::string expected;
    } cases[] = {
        // Room for the names: at the column's own place.
        {"Harris", "Trump", 120, 100, 300, 134, "NE-1: Trump +16\nNE-2: Harris +10\nNE-3: Tied"},
        {"Harris", "Trump", 50, 100, 300, 100, "NE-1: Trump +16\nNE-2: Harris +10\nNE-3: Tied"},
        // A long name pushes the column right, and its lines give the side by its letter.
        {"Harris", "Trump", 160, 100, 300, 174, "NE-1: R+16\nNE-2: D+10\nNE-3: Tied"},
        // Too little room even for that: cut with an ellipsis.
        {"Harris", "Trump", 200, 100, 300, 214, "NE-1:\u2026\nNE-2:\u2026\nNE-3:\u2026"},
    };
    for (const Case& c : cases)
    {
        const SDistrictColumn column =
            DistrictColumn(districts, c.democrat, c.republican, c.figuresRight, c.left, c.right, widthOf);
        EXPECT_FLOAT_EQ(column.left, c.expectedLeft) << c.figuresRight;
        EXPECT_FLOAT_EQ(column.width, c.right - c.expectedLeft) << c.figuresRight;
        EXPECT_EQ(column.lines, c.expected) << c.figuresRight;
    }
    EXPECT_EQ(DistrictColumn({}, "Harris", "Trump", 0, 100, 300, widthOf).lines, "");
}

TEST(PanelText, LongLinesAreBrokenAtSpacesAndCutWithAnEllipsis)
{
    // Every character one unit wide, so that widths are counts of code points.
    const CharacterWidth oneEach = [](uint32_t) { return 1.0f; };
    struct SCase
    {
        const char* text;
        float width;
        int lines;
        const char* expected;
    } cases[] = {
        {"Average of 27 polls, Sep 28 - Nov 3, 2024", 41, 2, "Average of 27 polls, Sep 28 - Nov 3, 2024"},
        {"Average of 27 polls, Sep 28 - Nov 3, 2024", 36, 2, "Average of 27 polls, Sep 28 - Nov 3,\n2024"},
        {"No polls; the November 5, 2024 figures shifted by the polled states' swing, D+3.0", 38, 2,
         "No polls; the November 5, 2024 figures\nshifted by the polled states' swing,\xE2\x80\xA6"},
        // No room for the ellipsis after a whole word: back to the space before it.
        {"abcd efghi jk", 10, 1, "abcd\xE2\x80\xA6"},
        // A word wider than a line is broken inside.
        {"abcdefghijkl", 5, 3, "abcde\nfghij\nkl"},
        {"  spaced   out  ", 20, 1, "spaced out"},
        // Widths count characters, not bytes; ill-formed bytes show as replacements.
        {"Nuevo Le\xC3\xB3n", 10, 1, "Nuevo Le\xC3\xB3n"},
        {"a\xFF\xC3 b", 10, 1, "a\xEF\xBF\xBD\xEF\xBF\xBD b"},
        {"", 10, 2, ""},
        {"text", 10, 0, ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FitLines(c.text, c.width, c.lines, oneEach), c.expected) << c.text;
}

TEST(PanelText, WidthsAreTheCharactersOwn)
{
    // Wide letters fill a line sooner than narrow ones.
    const CharacterWidth wideW = [](uint32_t c) { return c == 'W' ? 3.0f : 1.0f; };
    EXPECT_EQ(FitLines("iii WWW iii", 10, 2, wideW), "iii\nWWW\xE2\x80\xA6");
}
