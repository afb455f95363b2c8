/*
 * Builds the short texts about a lead and fits them to a given width. Texts arrive as UTF-8 and
 * are decoded to code points to be measured or broken, then encoded again, so no break falls
 * inside a multi-byte character. Widths come from the caller's callback, so the results are in
 * whatever unit it uses. The district column is composed from the same margin wording as the lead
 * text, and passes through the line fitter only when its lines are too wide. Nothing is kept
 * between calls.
 */
#include "scene/PanelText.h"

#include <algorithm>
#include <vector>

namespace
{

const uint32_t kEllipsis = 0x2026;
const uint32_t kReplacement = 0xFFFD;

// The text's code points; each byte of an ill-formed sequence is one replacement character.
std::vector<uint32_t> Decode(const std::string& text)
{
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const unsigned char lead = *p;
        // The lead byte's high bits give the sequence length. A stray continuation byte (0x80 to
        // 0xBF) or a lead of 0xF8 and above gets 0, which marks it ill-formed.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Checked before the loop, so a sequence cut off by the end of the text is never read past
        // it.
        bool ok = length > 0 && end - p >= length;
        for (int i = 1; ok && i < length; ++i)
        {
            ok = (p[i] & 0xC0) == 0x80;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are ill-formed too.
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // The least value for each length rejects overlong forms: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach.
        ok = ok && c >= kLeast[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        out.push_back(ok ? c : kReplacement);
        // After a failure only one byte is skipped, so a good character right behind a broken one
        // survives: E2 41 gives a replacement character, then "A".
        p += ok ? length : 1;
    }
    return out;
}

// Expects a valid code point, as Decode yields, and does no checking of its own. U+2026 takes the
// three-byte branch and becomes E2 80 A6.
void Encode(uint32_t c, std::string& out)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
        out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        out += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
    else
        out += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                char(0x80 | (c & 0x3F))};
}

using Word = std::vector<uint32_t>;

float WidthOf(const Word& word, const CharacterWidth& widthOf)
{
    float width = 0;
    for (uint32_t c : word)
        width += widthOf(c);
    return width;
}

// The lead by the side's letter: "D+22", "R+5", "Tied".
std::string ShortMargin(int democratPercent, int republicanPercent)
{
    const long long lead = (long long)democratPercent - republicanPercent;
    if (lead == 0)
        return "Tied";
    // The letter already names the side, so the number is made positive: 45 against 50 is "R+5".
    return (lead > 0 ? "D+" : "R+") + std::to_string(lead > 0 ? lead : -lead);
}

} // namespace

std::string MarginText(int democratPercent, int republicanPercent, const std::string& democratName,
                       const std::string& republicanName)
{
    // In 64 bits: percentages of -5 and 2^31-1 are a lead, not an overflow.
    const long long lead = (long long)democratPercent - republicanPercent;
    if (lead == 0)
        return "Tied";
    const bool democrat = lead > 0;
    const std::string& name = democrat ? democratName : republicanName;
    // An empty name falls back to the party's word, so 48 against 43 reads "Democrat +5" without a
    // name.
    std::string text = name.empty() ? (democrat ? "Democrat" : "Republican") : name;
    return text + " +" + std::to_string(democrat ? lead : -lead);
}

std::string LeadText(int democratPercent, int republicanPercent, const std::string& democratName,
                     const std::string& republicanName)
{
    const std::string text = MarginText(democratPercent, republicanPercent, democratName, republicanName);
    // Ties and safe leads take the default and get no suffix; 50 against 48 is a lead of 2 and
    // ends in ", toss-up".
    switch (CategoryOf(democratPercent, republicanPercent))
    {
    case ECategory::TossUpDemocrat:
    case ECategory::TossUpRepublican:
        return text + ", toss-up";
    case ECategory::LeanDemocrat:
    case ECategory::LeanRepublican:
        return text + ", lean";
    default:
        return text;
    }
}

float TextWidth(const std::string& text, const CharacterWidth& widthOf)
{
    return WidthOf(Decode(text), widthOf);
}

SDistrictColumn DistrictColumn(const std::vector<SDistrict>& districts, const std::string& democratName,
                               const std::string& republicanName, float figuresRight, float left, float right,
                               const CharacterWidth& widthOf)
{
    // Room between the figures and the column: about two spaces of the figures' type.
    const float kGap = 14;
    SDistrictColumn column;
    // With left at 100 and the figures ending at 120, the column starts at 134; a right edge of
    // 300 then leaves a width of 166. The width is held at zero when no room remains.
    column.left = std::max(left, figuresRight + kGap);
    column.width = std::max(right - column.left, 0.0f);
    if (districts.empty())
        return column;
    bool fits = true;
    std::vector<std::string> lines;
    for (const SDistrict& district : districts)
    {
        lines.push_back(district.name + ": " +
                        MarginText(district.democratPercent, district.republicanPercent, democratName, republicanName));
        fits = fits && TextWidth(lines.back(), widthOf) <= column.width;
    }
    for (size_t i = 0; i < districts.size(); ++i)
    {
        // One line too wide switches every district to the short margin, so the column never mixes
        // the two styles. The limit of one line keeps each district on its own row.
        if (!fits)
            lines[i] = FitLines(districts[i].name + ": " +
                                    ShortMargin(districts[i].democratPercent, districts[i].republicanPercent),
                                column.width, 1, widthOf);
        column.lines += (i == 0 ? "" : "\n") + lines[i];
    }
    return column;
}

std::string FitLines(const std::string& text, float width, int lines, const CharacterWidth& widthOf)
{
    // Any run of whitespace, line breaks included, only separates words; the breaks in the result
    // come from the fitting alone.
    std::vector<Word> words(1);
    for (uint32_t c : Decode(text))
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            if (!words.back().empty())
                words.emplace_back();
        }
        else
            words.back().push_back(c);
    }
    // Empty text or trailing whitespace leaves an empty last word, which would otherwise count as
    // text still to be laid.
    if (words.back().empty())
        words.pop_back();

    const float space = widthOf(' ');
    std::vector<Word> laid; // the lines, each a run of code points
    size_t next = 0;
    while (next < words.size() && (int)laid.size() < lines)
    {
        Word line;
        float used = 0;
        while (next < words.size())
        {
            const Word& word = words[next];
            const float gap = line.empty() ? 0 : space;
            const float wordWidth = WidthOf(word, widthOf);
            if (used + gap + wordWidth <= width)
            {
                if (!line.empty())
                    line.push_back(' ');
                line.insert(line.end(), word.begin(), word.end());
                used += gap + wordWidth;
                ++next;
                continue;
            }
            // Only a word that starts a line is split; one that follows others is first moved
            // whole to the next line.
            if (line.empty())
            {
                // A word wider than a line: as much of it as fits, the rest on the next line.
                size_t fits = 0;
                for (float w = 0; fits < word.size() && w + widthOf(word[fits]) <= width; ++fits)
                    w += widthOf(word[fits]);
                // At least one code point is taken even if it is wider than the line, so that a
                // very narrow width still uses up text. The copy must precede the erase, since
                // word refers to the same vector.
                fits = std::max<size_t>(fits, 1);
                line.assign(word.begin(), word.begin() + fits);
                words[next].erase(words[next].begin(), words[next].begin() + fits);
            }
            break;
        }
        laid.push_back(line);
    }

    if (next < words.size() && !laid.empty())
    {
        // Text left over: the last line makes room for the ellipsis, at a space if it can.
        Word& last = laid.back();
        // The uncut line is kept to tell whether the cut fell inside a word. With every character
        // 1 wide and a width of 8, "New York City" on one line is laid as "New York", cut to "New
        // Yor", and then goes back to the space: "New…". A lone long word has no space to go back
        // to and stays cut in the middle.
        const Word whole = last;
        const float ellipsis = widthOf(kEllipsis);
        while (!last.empty() && WidthOf(last, widthOf) + ellipsis > width)
            last.pop_back();
        const bool inWord = last.size() < whole.size() && whole[last.size()] != ' ';
        const auto space = std::find(last.rbegin(), last.rend(), uint32_t(' '));
        if (inWord && space != last.rend())
            last.erase(space.base() - 1, last.end());
        while (!last.empty() && last.back() == ' ')
            last.pop_back();
        last.push_back(kEllipsis);
    }

    std::string out;
    for (size_t i = 0; i < laid.size(); ++i)
    {
        if (i > 0)
            out += '\n';
        for (uint32_t c : laid[i])
            Encode(c, out);
    }
    return out;
}
