// The map's colours in one place: what each kind of lead is drawn in on the map, lit and
// unlit, the ink of its name, and the same colours in the overlay (the tally bar's segments,
// the legend's swatches and the panel's accent). Chosen so that a state lit by any number of
// spotlights stays nearer its own kind's colour than any other's, and every two kinds stay
// apart, for normal vision and under protanopia, deuteranopia and tritanopia; names at 4.5:1
// or more against their fill, lit or not. Any thread.
#pragma once

#include <string>

// What the map says about a state: who leads there and by how much, in whole points of the
// document's percentages. A lead under 8 points is narrow, as the tally counts it; among
// those, one under 3 is a toss-up and the rest lean.
enum class ECategory
{
    SafeDemocrat,
    LeanDemocrat,
    TossUpDemocrat,
    Tied,
    TossUpRepublican,
    LeanRepublican,
    SafeRepublican,
};
constexpr int kCategoryCount = 7;
constexpr int kTossUpPoints = 3;

struct SRgb
{
    float r = 0, g = 0, b = 0; // 0 to 1, sRGB
};

struct SCategoryLook
{
    SRgb fill; // unlit
    SRgb lit;  // under full light
    SRgb ink;  // the name's letters
};

ECategory CategoryOf(int democratPercent, int republicanPercent);
const SCategoryLook& LookOf(ECategory category);

// The overlay material that shows the category's colour (a tally bar segment, a legend swatch).
const char* OverlayMaterialOf(ECategory category);

// Gives the overlay materials of the categories their colours. Window thread, after the
// resources are initialised.
void ColourOverlayMaterials();
