// Electoral votes added up by OnStatesComplete: each side's total, the part of it where the
// lead is narrow (below 8 points), and the tied states; each kept within 0 to 538. Plain
// arithmetic, apart from the engine: the fuzz target checks it on every document it keeps.
#pragma once

struct STally
{
    int democrats = 0;
    int barelyDemocrats = 0;
    int republicans = 0;
    int barelyRepublicans = 0;
    int ties = 0;

    void Add(int democratPercent, int republicanPercent, int votes);
};
