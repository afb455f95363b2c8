// The map's colours in one place: what each kind of lead is drawn in on the map, lit and
// unlit, the ink of its lettering, and the same colours for the overlay (the tally bar's
// segments, the legend's swatches and the panel's accent). Any thread.
#pragma once

// What the map says about a state: who leads there and by how much.
enum class ECategory
{
    SafeDemocrat,
    NarrowDemocrat,
    Tied,
    NarrowRepublican,
    SafeRepublican,
};

struct SRgb
{
    float r = 0, g = 0, b = 0; // 0 to 1, sRGB
};

struct SCategoryLook
{
    SRgb fill; // unlit
    SRgb lit;  // under the full light of a spotlight
    SRgb ink;  // outline and lettering
};

ECategory CategoryOf(int democratPercent, int republicanPercent);
const SCategoryLook& LookOf(ECategory category);
