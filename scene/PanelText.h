// The words of the state panel that are worked out rather than filled in: the lead with its
// kind, and a long line cut to the panel's width. Any thread.
#pragma once

#include "data/format/District.h"
#include "scene/Palette.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Width of one character (a Unicode code point) as drawn.
using CharacterWidth = std::function<float(uint32_t codePoint)>;

// The lead as election maps put it: the leader's name and margin in whole points, with the
// kind of lead unless it is safe ("Trump +1, toss-up", "Harris +6, lean", "Harris +26"), or
// "Tied". A side without a name is called "Democrat" or "Republican".
std::string LeadText(int democratPercent, int republicanPercent, const std::string& democratName,
                     const std::string& republicanName);

// The lead without its kind: "Trump +5", "Tied".
std::string MarginText(int democratPercent, int republicanPercent, const std::string& democratName,
                       const std::string& republicanName);

// The width of a line of UTF-8 text as drawn.
float TextWidth(const std::string& text, const CharacterWidth& widthOf);

// Where a state's districts go in the panel, beside both sides' figures, and what they say.
struct SDistrictColumn
{
    float left = 0, width = 0; // panel pixels
    std::string lines;         // joined with "\n"; empty for a state without districts
};
// The column starts at `left`, or further right when a side's figures (which end at
// figuresRight) would run into it, and ends at `right`. Its lines name each district's leader
// ("ME-2: Trump +5") when every line fits, else give the side by its letter ("ME-2: R+5"),
// cut with an ellipsis if even that is too wide.
SDistrictColumn DistrictColumn(const std::vector<SDistrict>& districts, const std::string& democratName,
                               const std::string& republicanName, float figuresRight, float left, float right,
                               const CharacterWidth& widthOf);

// UTF-8 text laid out in at most `lines` lines no wider than width, broken at spaces (inside a
// word only when the word alone is too wide), joined with "\n". When text is left over the last
// line ends in an ellipsis (U+2026), cut back to make room for it. Ill-formed UTF-8 is shown
// as U+FFFD, one per byte; leading, trailing and repeated spaces go.
std::string FitLines(const std::string& text, float width, int lines, const CharacterWidth& widthOf);
