/*
 * Computes camera places from boxes on the map. The visible part of the map grows in proportion to
 * the camera's height, so one scaling reaches a wanted share of the picture. FrameOverview and
 * FrameCloseUp take the largest of the height for their share, the height that fits the free part
 * and a lowest height, and only then move the camera sideways, because that shift depends on the
 * height.
 */
#include "scene/Framing.h"

#include <algorithm>
#include <cmath>

// The engine's default vertical field of view is 45 degrees (pi / 4).
const double kHalfFieldOfViewTan = std::tan(std::atan(1.0) / 2);

namespace
{

// Never closer than this to the map: twice the camera's near clipping distance.
const double kLowestHeight = 10;

// The height at which the box spans share of the free part's width and height, whichever it
// reaches first.
double HeightToFitFreePart(const SMapBox& box, const SPicture& picture, double share)
{
    const double perHeight = picture.height / (2 * kHalfFieldOfViewTan); // pixels x height per unit
    // An overlay that covers everything can leave a free part of no or negative size; one pixel at
    // least keeps the divisions positive.
    const double freeWidth = std::max(picture.free.Width(), 1.0), freeHeight = std::max(picture.free.Height(), 1.0);
    // For a picture 1080 high, perHeight is about 1304, so a box 600 wide in a free width of 1000
    // at share 0.94 needs a height of about 832.
    return std::max(box.Width() * perHeight / (share * freeWidth), box.Height() * perHeight / (share * freeHeight));
}

bool Usable(const SPicture& picture)
{
    return picture.width > 0 && picture.height > 0;
}

} // namespace

double UnitsPerPixel(double height, const SPicture& picture)
{
    return Usable(picture) ? 2 * height * kHalfFieldOfViewTan / picture.height : 0;
}

double PictureShare(const SMapBox& box, double height, const SPicture& picture)
{
    if (!Usable(picture) || height <= 0)
        return 0;
    const double viewHeight = 2 * height * kHalfFieldOfViewTan;
    // The field of view is vertical, so the width seen follows from the picture's proportions.
    const double viewWidth = viewHeight * picture.width / picture.height;
    return std::max(box.Width() / viewWidth, box.Height() / viewHeight);
}

SPictureRect SeenFrom(const SMapBox& box, const SCameraPlace& camera, const SPicture& picture)
{
    const double perPixel = UnitsPerPixel(camera.height, picture);
    if (perPixel <= 0)
        return {};
    // Pixels grow downwards, map units northwards.
    return {picture.width / 2 + (box.left - camera.x) / perPixel, picture.height / 2 - (box.top - camera.y) / perPixel,
            picture.width / 2 + (box.right - camera.x) / perPixel,
            picture.height / 2 - (box.bottom - camera.y) / perPixel};
}

SCameraPlace CentreInFreePart(const SMapBox& box, double height, const SPicture& picture)
{
    const double perPixel = UnitsPerPixel(height, picture);
    const double freeX = (picture.free.left + picture.free.right) / 2;
    const double freeY = (picture.free.top + picture.free.bottom) / 2;
    SCameraPlace place;
    // To show the box left of the picture's middle the camera moves right: 200 pixels at 0.5 units
    // each shift it by 100 units.
    place.height = height;
    // Pixels grow downwards, map units northwards.
    place.x = (box.left + box.right) / 2 - (freeX - picture.width / 2) * perPixel;
    place.y = (box.bottom + box.top) / 2 + (freeY - picture.height / 2) * perPixel;
    return place;
}

SCameraPlace FrameOverview(const SMapBox& map, const SPicture& picture)
{
    if (map.Empty() || !Usable(picture))
        return {(map.left + map.right) / 2, (map.bottom + map.top) / 2, kDescribedOverviewHeight};
    // Shares fall as 1/height, so the share at height 1 divided by the wanted share is the height
    // itself.
    const double filling = PictureShare(map, 1, picture) / kOverviewFill;
    const double height = std::max({filling, HeightToFitFreePart(map, picture, kFreeFill), kLowestHeight});
    return CentreInFreePart(map, height, picture);
}

SCameraPlace FrameCloseUp(const SMapBox& state, const SPicture& picture)
{
    if (state.Empty() || !Usable(picture))
        return {(state.left + state.right) / 2, (state.bottom + state.top) / 2, kDescribedCloseUpHeight};
    const double share = PictureShare(state, kDescribedCloseUpHeight, picture);
    // A share of 0.20 brings the camera down to 350 * 0.20 / 0.40 = 175, and one of 0.84 takes it
    // up to 420. A box without size has share 0 and ends at kLowestHeight.
    double height = kDescribedCloseUpHeight;
    if (share < kCloseUpLeast)
        height *= share / kCloseUpLeast;
    else if (share > kCloseUpMost)
        height *= share / kCloseUpMost;
    // Fitting the free part comes last and can leave the state smaller than kCloseUpLeast.
    height = std::max({height, HeightToFitFreePart(state, picture, kFreeFill), kLowestHeight});
    return CentreInFreePart(state, height, picture);
}

void FlightHeights(double overview, double closeUp, double heights[5])
{
    const double overHome = overview * 1000 / kDescribedOverviewHeight;
    const double descent = overHome - closeUp;
    heights[0] = overview;
    heights[1] = overHome;
    // 650 is the described descent from 1000 to 350. When the close-up lies above the key over
    // home, descent is negative, and the maximum keeps these keys from dipping below the end.
    heights[2] = std::max(closeUp + descent * 100 / 650, closeUp);
    heights[3] = std::max(closeUp + descent * 50 / 650, closeUp);
    heights[4] = closeUp;
}
