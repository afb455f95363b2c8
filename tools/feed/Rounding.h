// Whole percentages for the document, which holds nothing finer: rounded so that the lead a
// saver draws is the lead of the average. A margin smaller than the tie band is drawn as a
// tie; any other keeps its side, however the halves fall.
#pragma once

namespace feed
{

struct SWholeFigures
{
    int democrat = 0;
    int republican = 0;
};

// democrat and republican are the unrounded shares (taken as 0 to 100). When |republican -
// democrat| < tieBand (or is 0), both are the nearest whole number to their mean. Otherwise
// each is rounded to the nearest whole number, unless that draws a tie or the other side's
// lead or adds up past 100: then each is rounded up or down, whichever pair leads the same
// way, adds up to at most 100 and is nearest the shares (the smaller total of the two
// rounding errors; then the margin nearest the unrounded one; then the smaller total).
SWholeFigures WholeFigures(double democrat, double republican, double tieBand);

} // namespace feed
