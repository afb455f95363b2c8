// Where a state's name goes: the map generator draws the name's capitals kLabelCapTexels high
// in the state's texture and maps the state onto that picture with the texture points
// (u = k (x - x0), v = k (y0 - y)), so the picture's place over the state and the capitals'
// height in map units follow from them. Any thread.
#pragma once

#include <utility>
#include <vector>

constexpr double kLabelCapTexels = 64;

struct SLabelPlace
{
    double left = 0, top = 0, right = 0, bottom = 0; // map units
    double capitals = 0;                             // capital height in map units
};

// The picture's place over the state from the state's points, their texture points and the
// texture's size; false when they do not map the state onto a picture (all texture points
// the same, or a mapping that mirrors or scales the axes apart).
bool FindLabelPlace(const std::vector<std::pair<int, int>>& points, const std::vector<std::pair<int, int>>& texPoints,
                    int width, int height, SLabelPlace& place);
