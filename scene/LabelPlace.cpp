#include "scene/LabelPlace.h"

#include <algorithm>
#include <cmath>

bool FindLabelPlace(const std::vector<std::pair<int, int>>& points, const std::vector<std::pair<int, int>>& texPoints,
                    int width, int height, SLabelPlace& place)
{
    const size_t count = std::min(points.size(), texPoints.size());
    if (count < 2 || width <= 0 || height <= 0)
        return false;
    // Least squares for one scale k on both axes: u = k x + a, v = -k y + b. The texture
    // points are whole texels, so any two points alone would give a rounded scale.
    double mx = 0, my = 0, mu = 0, mv = 0;
    for (size_t i = 0; i < count; ++i)
    {
        mx += points[i].first;
        my += points[i].second;
        mu += texPoints[i].first;
        mv += texPoints[i].second;
    }
    mx /= count, my /= count, mu /= count, mv /= count;
    double along = 0, spread = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double dx = points[i].first - mx, dy = points[i].second - my;
        along += dx * (texPoints[i].first - mu) - dy * (texPoints[i].second - mv);
        spread += dx * dx + dy * dy;
    }
    if (!(spread > 0))
        return false;
    const double k = along / spread;
    if (!(k > 0) || !std::isfinite(k))
        return false;
    // Each point off the fitted mapping by more than a few texels: not one scale on both axes.
    for (size_t i = 0; i < count; ++i)
    {
        const double u = mu + k * (points[i].first - mx), v = mv - k * (points[i].second - my);
        if (std::fabs(u - texPoints[i].first) > 2 || std::fabs(v - texPoints[i].second) > 2)
            return false;
    }
    // Texel (0, 0) is the picture's top left corner.
    place.left = mx - mu / k;
    place.top = my + mv / k;
    place.right = place.left + width / k;
    place.bottom = place.top - height / k;
    place.capitals = kLabelCapTexels / k;
    return true;
}
