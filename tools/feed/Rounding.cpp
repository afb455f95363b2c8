#include "tools/feed/Rounding.h"

#include <algorithm>
#include <cmath>

namespace feed
{

SWholeFigures WholeFigures(double democrat, double republican, double tieBand)
{
    democrat = std::clamp(democrat, 0.0, 100.0);
    republican = std::clamp(republican, 0.0, 100.0);
    const double margin = republican - democrat;
    SWholeFigures whole;
    if (margin == 0 || std::fabs(margin) < tieBand)
    {
        // The mean is at most 50 since the two add up to at most 100.
        whole.democrat = whole.republican = (int)std::lround((democrat + republican) / 2);
        return whole;
    }
    whole.democrat = (int)std::lround(democrat);
    whole.republican = (int)std::lround(republican);
    if ((whole.republican - whole.democrat) * margin > 0 && whole.democrat + whole.republican <= 100)
        return whole;
    // Rounding the leader up and the other down always leads the right way and adds up to at
    // most 100, so a pair is always found.
    double best[3] = {INFINITY, INFINITY, INFINITY};
    for (double d : {std::floor(democrat), std::ceil(democrat)})
    {
        for (double r : {std::floor(republican), std::ceil(republican)})
        {
            if ((r - d) * margin <= 0 || r + d > 100)
                continue;
            double key[3] = {std::fabs(d - democrat) + std::fabs(r - republican), std::fabs((r - d) - margin), r + d};
            if (std::lexicographical_compare(key, key + 3, best, best + 3))
            {
                std::copy(key, key + 3, best);
                whole.democrat = (int)d;
                whole.republican = (int)r;
            }
        }
    }
    return whole;
}

} // namespace feed
