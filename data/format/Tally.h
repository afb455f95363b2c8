// Electoral votes added up by OnStatesComplete: each side's total, the part of it where the
// lead is narrow (below 8 points), and the tied states; each kept within 0 to 538. Plain
// arithmetic, apart from the engine: the fuzz target checks it on every document it keeps.
#pragma once

#include "data/format/District.h"

#include <vector>

// A state's votes as they are counted: each district's for its own figures, the rest of the
// state's (the at-large votes) for the state's. count(democratPercent, republicanPercent, votes)
// is called once for each part that gives votes.
template <class Count>
void CountStateVotes(int democratPercent, int republicanPercent, int votes, const std::vector<SDistrict>& districts,
                     Count count)
{
    long long atLarge = votes;
    for (const SDistrict& district : districts)
    {
        count(district.democratPercent, district.republicanPercent, district.votes);
        atLarge -= district.votes > 0 ? district.votes : 0;
    }
    if (atLarge > 0)
        count(democratPercent, republicanPercent, (int)atLarge);
}

struct STally
{
    int democrats = 0;
    int barelyDemocrats = 0;
    int republicans = 0;
    int barelyRepublicans = 0;
    int ties = 0;

    void Add(int democratPercent, int republicanPercent, int votes);
    // A state whose districts give votes of their own: each district's for its own leader, the
    // rest of the state's (the at-large votes) for the state's.
    void AddState(int democratPercent, int republicanPercent, int votes, const std::vector<SDistrict>& districts);
};
