// The camera's framing in plain numbers: how high it goes for an overview and a close-up,
// where it looks so that the subject sits in the part of the picture the overlay leaves
// free, and the heights of the flight between them.
#include "scene/Framing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A 1000 x 500 picture whose lower fifth is taken (a bar), and a close-up's also its left
// fifth (a panel).
SPicture Picture(bool panel)
{
    return {1000, 500, {panel ? 200.0 : 0.0, 0, 1000, 400}};
}

void ExpectCentredInFreePart(const SPictureRect& seen, const SPicture& picture)
{
    EXPECT_NEAR((seen.left + seen.right) / 2, (picture.free.left + picture.free.right) / 2, 1e-6);
    EXPECT_NEAR((seen.top + seen.bottom) / 2, (picture.free.top + picture.free.bottom) / 2, 1e-6);
}

} // namespace

TEST(Framing, TheOverviewFillsTheLimitingDimensionOrWhatTheBarLeaves)
{
    struct SCase
    {
        const char* what;
        SMapBox map;
        double fill; // of the limiting dimension
    } cases[] = {
        // Wider than the picture: its width limits, and 85% of it fits above the bar.
        {"wide map", {0, 0, 3000, 600}, 0.85},
        // As tall as wide: 85% of the height would run under the bar; it fills the free 80%
        // less the margin.
        {"square map", {100, 100, 600, 600}, 0.8 * kFreeFill},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SPicture picture = Picture(false);
        const SCameraPlace camera = FrameOverview(c.map, picture);
        EXPECT_NEAR(PictureShare(c.map, camera.height, picture), c.fill, 1e-9);
        ExpectCentredInFreePart(SeenFrom(c.map, camera, picture), picture);
    }
}

TEST(Framing, ACloseUpKeepsTheDescribedHeightUnlessTheStateIsTooSmallOrTooLarge)
{
    const double view = 2 * kDescribedCloseUpHeight * kHalfFieldOfViewTan; // units a 350 close-up shows
    struct SCase
    {
        const char* what;
        double tall; // the state's height as a share of what a 350 close-up shows
        double height;
        double freeBottom = 400;
    } cases[] = {
        {"half the view", 0.5, kDescribedCloseUpHeight},
        {"a speck", 0.04, kDescribedCloseUpHeight * 0.04 / kCloseUpLeast},
        {"a large state", 0.75, kDescribedCloseUpHeight * 0.75 / kCloseUpMost},
        // Taller than the free part before its share passes 70%: as high as it needs to fit.
        {"too tall for the free part", 0.69, kDescribedCloseUpHeight * 0.69 / (0.6 * kFreeFill), 300},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SPicture picture = Picture(true);
        picture.free.bottom = c.freeBottom;
        const SMapBox state{5000, 5000, 5000 + c.tall * view / 4, 5000 + c.tall * view};
        const SCameraPlace camera = FrameCloseUp(state, picture);
        EXPECT_NEAR(camera.height, c.height, 1e-9);
        ExpectCentredInFreePart(SeenFrom(state, camera, picture), picture);
    }
    // A state of one point: not into the map.
    EXPECT_GE(FrameCloseUp({7, 7, 7, 7}, Picture(true)).height, 10);
}

TEST(Framing, TheFlightKeepsItsDescribedShapeForAnyCloseUp)
{
    double heights[5];
    FlightHeights(1500, 350, heights);
    EXPECT_EQ(std::vector<double>(heights, heights + 5), (std::vector<double>{1500, 1000, 450, 400, 350}));
    // Lower, higher and a taller overview: always down, in the same proportions.
    for (auto [overview, closeUp] : {std::pair{1500.0, 24.0}, {1500.0, 740.0}, {1900.0, 350.0}})
    {
        FlightHeights(overview, closeUp, heights);
        EXPECT_EQ(heights[1], overview * 1000 / 1500);
        for (int key = 1; key < 5; ++key)
            EXPECT_LT(heights[key], heights[key - 1]) << overview << " to " << closeUp << ", key " << key;
        EXPECT_NEAR((heights[2] - closeUp) / (heights[1] - closeUp), 100.0 / 650, 1e-12);
        EXPECT_NEAR((heights[3] - closeUp) / (heights[1] - closeUp), 50.0 / 650, 1e-12);
    }
}
