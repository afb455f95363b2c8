#include "scene/Palette.h"

#include "data/format/NarrowLead.h"

namespace
{

constexpr SRgb Rgb(int r, int g, int b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

const SRgb kDarkInk = Rgb(0, 0, 0);
const SRgb kLightInk = Rgb(246, 240, 232);

const SCategoryLook kLooks[] = {
    {Rgb(49, 106, 207), Rgb(60, 131, 255), kDarkInk},    // safe Democrat
    {Rgb(138, 177, 235), Rgb(150, 192, 255), kDarkInk},  // narrow Democrat
    {Rgb(115, 45, 95), Rgb(255, 100, 211), kLightInk},   // tied
    {Rgb(233, 148, 143), Rgb(255, 162, 156), kDarkInk},  // narrow Republican
    {Rgb(206, 59, 53), Rgb(255, 73, 66), kDarkInk},      // safe Republican
};

} // namespace

ECategory CategoryOf(int democratPercent, int republicanPercent)
{
    // In 64 bits: percentages of -5 and 2^31-1 are a lead, not an overflow.
    const long long lead = (long long)democratPercent - republicanPercent;
    if (lead == 0)
        return ECategory::Tied;
    const bool narrow = IsNarrowLead(democratPercent, republicanPercent);
    if (lead > 0)
        return narrow ? ECategory::NarrowDemocrat : ECategory::SafeDemocrat;
    return narrow ? ECategory::NarrowRepublican : ECategory::SafeRepublican;
}

const SCategoryLook& LookOf(ECategory category)
{
    return kLooks[(int)category];
}
