// The electoral votes of the toss-ups (leads under 3 points), per side: the part of each
// side's narrow votes that the tally bar draws in the toss-up colour, as the map does. Kept
// within 0 to 538 like the tally's own totals.
#pragma once

#include "scene/Palette.h"

struct STossUpVotes
{
    int democrats = 0;
    int republicans = 0;

    void Add(int democratPercent, int republicanPercent, int votes)
    {
        const ECategory category = CategoryOf(democratPercent, republicanPercent);
        int* total = category == ECategory::TossUpDemocrat     ? &democrats
                     : category == ECategory::TossUpRepublican ? &republicans
                                                               : nullptr;
        if (total && votes > 0)
            *total = (long long)*total + votes > 538 ? 538 : *total + votes;
    }
};
