// The map against the camera it is made for (45 degrees of vertical field of view): the
// overview from 1500 units over the home state shows the whole map whichever state is home,
// on every screen from 4:3 wider; a close-up from 350 units shows a state whole, with the
// map around it rather than empty sea.
#include "AssetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace support;

namespace
{

struct SView
{
    double left, bottom, right, top;
    double Area() const { return (right - left) * (top - bottom); }
};

// What a camera at the given height over (x, y), looking straight down, shows.
SView ViewFrom(std::pair<long, long> at, double height, double aspect)
{
    const double halfHeight = height * std::tan(M_PI / 8);
    const double halfWidth = halfHeight * aspect;
    return {at.first - halfWidth, at.second - halfHeight, at.first + halfWidth, at.second + halfHeight};
}

using Polygon = std::vector<std::pair<double, double>>;

// Sutherland-Hodgman against one side of the view: keep where (p - edge) * sign >= 0.
Polygon ClipSide(const Polygon& in, int axis, double edge, double sign)
{
    Polygon out;
    auto inside = [&](const std::pair<double, double>& p) { return ((axis ? p.second : p.first) - edge) * sign >= 0; };
    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto& a = in[i];
        const auto& b = in[(i + 1) % in.size()];
        const double av = axis ? a.second : a.first, bv = axis ? b.second : b.first;
        auto cut = [&] {
            const double k = (edge - av) / (bv - av);
            return std::make_pair(a.first + k * (b.first - a.first), a.second + k * (b.second - a.second));
        };
        if (inside(a))
        {
            out.push_back(a);
            if (!inside(b))
                out.push_back(cut());
        }
        else if (inside(b))
            out.push_back(cut());
    }
    return out;
}

double Area(const Polygon& p)
{
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i)
        twice += p[i].first * p[(i + 1) % p.size()].second - p[(i + 1) % p.size()].first * p[i].second;
    return twice / 2;
}

// Area of the state's triangles that lies inside the view.
double AreaInside(const Geometry& g, const SView& v)
{
    double area = 0;
    for (const auto& t : g.triangles)
    {
        Polygon p;
        for (long i : t)
            p.emplace_back(double(g.points[i].first), double(g.points[i].second));
        p = ClipSide(p, 0, v.left, +1);
        p = ClipSide(p, 0, v.right, -1);
        p = ClipSide(p, 1, v.bottom, +1);
        p = ClipSide(p, 1, v.top, -1);
        if (p.size() >= 3)
            area += Area(p);
    }
    return area;
}

const std::vector<Geometry>& States()
{
    static const Documents docs = ReadDocuments();
    return docs.geometry;
}

} // namespace

// Every point of every state inside the overview from every state's centre, with at least
// 3% of the picture's half-width and half-height to spare: the map never touches the edge.
TEST(AssetFraming, OverviewFromAnyHomeStateShowsTheWholeMap)
{
    ASSERT_EQ(States().size(), 51u);
    const double margin = 0.03;
    for (double aspect : {4.0 / 3.0, 16.0 / 10.0, 16.0 / 9.0, 21.0 / 9.0})
    {
        double tightest = 1;
        for (const Geometry& home : States())
        {
            const SView v = ViewFrom(Centre(home), 1500, aspect);
            const double halfWidth = (v.right - v.left) / 2, halfHeight = (v.top - v.bottom) / 2;
            for (const Geometry& g : States())
                for (auto [x, y] : g.points)
                {
                    const double spare = std::min({(x - v.left) / halfWidth, (v.right - x) / halfWidth,
                                                   (y - v.bottom) / halfHeight, (v.top - y) / halfHeight});
                    if (spare < tightest)
                        tightest = spare;
                    if (spare < margin)
                        ADD_FAILURE() << g.name << " point " << x << "," << y << " outside the overview over "
                                      << home.name << " at aspect " << aspect;
                }
        }
        std::printf("overview at aspect %.2f: at least %.1f%% of the half-picture to spare\n", aspect,
                    tightest * 100);
    }
}

// From 350 units at 16:9, at least 45 of the 51 states lie wholly inside the picture, none
// has less than 5% of itself in it, and the map (the state and its neighbours) covers at least
// 15% of every picture: a close-up never falls on open sea. The District of Columbia is a
// speck at any scale that shows the whole country in the overview and is not held to it.
TEST(AssetFraming, CloseUpsShowTheStateWholeAmongItsNeighbours)
{
    ASSERT_EQ(States().size(), 51u);
    int whole = 0;
    for (const Geometry& g : States())
    {
        SCOPED_TRACE(g.name);
        const SView v = ViewFrom(Centre(g), 350, 16.0 / 9.0);
        bool inside = true;
        for (auto [x, y] : g.points)
            inside = inside && x >= v.left && x <= v.right && y >= v.bottom && y <= v.top;
        whole += inside;
        const double own = AreaInside(g, v) / AreaInside(g, {-1e9, -1e9, 1e9, 1e9});
        double map = 0;
        for (const Geometry& other : States())
            map += AreaInside(other, v);
        std::printf("close-up of %-22s whole %d, %3.0f%% of the state shown, the state %4.1f%% and the map %3.0f%% "
                    "of the picture\n",
                    g.name.c_str(), inside, own * 100, AreaInside(g, v) / v.Area() * 100, map / v.Area() * 100);
        if (g.name == "District of Columbia")
            continue;
        EXPECT_GE(own, 0.05) << "too little of the state in its own close-up";
        EXPECT_GE(map / v.Area(), 0.15) << "the close-up is mostly empty";
    }
    EXPECT_GE(whole, 45) << "states wholly inside their close-up";
}
