// The tally's rule for a narrow lead, shared by the bar and the states' colours: a lead of
// fewer than 8 points. A tie is no lead at all, so it is never narrow.
#pragma once

constexpr int kNarrowLeadPoints = 8;

inline bool IsNarrowLead(int democratPercent, int republicanPercent)
{
    // In 64 bits: percentages of -5 and 2^31-1 are a lead, not an overflow.
    const long long lead = (long long)democratPercent - republicanPercent;
    return lead != 0 && lead > -kNarrowLeadPoints && lead < kNarrowLeadPoints;
}
