#include "scene/StateBands.h"

#include <cmath>
#include <map>
#include <utility>

std::vector<SOutlineEdge> OutlineEdges(const std::vector<SBandTriangle>& triangles)
{
    // An inner edge is used once in each direction, by the two triangles beside it.
    std::map<std::pair<int, int>, int> uses;
    for (const SBandTriangle& t : triangles)
        for (auto edge : {std::make_pair(t.a, t.b), std::make_pair(t.b, t.c), std::make_pair(t.c, t.a)})
            ++uses[edge];
    std::vector<SOutlineEdge> edges;
    for (const auto& used : uses)
    {
        const auto& edge = used.first;
        if (edge.first != edge.second && !uses.count({edge.second, edge.first}))
            edges.push_back({edge.first, edge.second});
    }
    return edges;
}

namespace
{

// The unit normal on the left of the edge from a to b: into the state.
bool InwardNormal(const SBandPoint& a, const SBandPoint& b, float& nx, float& ny)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0))
        return false;
    nx = -dy / length;
    ny = dx / length;
    return true;
}

} // namespace

Ogre::ManualObject::ManualObjectSection* AddBand(Ogre::ManualObject& object, const char* material, const std::vector<SBandPoint>& points,
             const std::vector<SOutlineEdge>& edges, float from, float to)
{
    const int count = (int)points.size();
    struct SNormal
    {
        float x = 0, y = 0;
        bool set = false;
    };
    // Per point, the normal of the edge that ends there and of the one that starts there.
    std::vector<SNormal> ending(count), starting(count);
    std::vector<std::pair<int, SNormal>> quads;
    for (const SOutlineEdge& edge : edges)
    {
        if (edge.from < 0 || edge.from >= count || edge.to < 0 || edge.to >= count)
            continue;
        SNormal normal;
        if (!InwardNormal(points[edge.from], points[edge.to], normal.x, normal.y))
            continue;
        normal.set = true;
        starting[edge.from] = normal;
        ending[edge.to] = normal;
        quads.emplace_back((int)(&edge - edges.data()), normal);
    }
    if (quads.empty())
        return nullptr;

    object.begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    Ogre::uint32 next = 0;
    auto vertex = [&](const SBandPoint& p, const SNormal& n, float across) {
        object.position(p.x, p.y, 0);
        object.normal(n.x * across, n.y * across, 0);
        return next++;
    };
    auto quad = [&](Ogre::uint32 a, Ogre::uint32 b, Ogre::uint32 c, Ogre::uint32 d) {
        object.triangle(a, b, c);
        object.triangle(a, c, d);
    };
    // Each edge its strip of the band.
    for (const auto& [index, n] : quads)
    {
        const SBandPoint& a = points[edges[index].from];
        const SBandPoint& b = points[edges[index].to];
        const Ogre::uint32 first = vertex(a, n, from);
        vertex(b, n, from);
        vertex(b, n, to);
        vertex(a, n, to);
        quad(first, first + 1, first + 2, first + 3);
    }
    // At each corner the wedge between the strips of its two edges.
    for (int i = 0; i < count; ++i)
    {
        if (!ending[i].set || !starting[i].set)
            continue;
        const Ogre::uint32 first = vertex(points[i], ending[i], from);
        vertex(points[i], starting[i], from);
        vertex(points[i], starting[i], to);
        vertex(points[i], ending[i], to);
        quad(first, first + 1, first + 2, first + 3);
    }
    return object.end();
}
