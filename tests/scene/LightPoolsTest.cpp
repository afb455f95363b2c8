// A spotlight's pool as the state program draws it from the scene's figures (the share of the
// fill that stays), against the fixed-function model it stands for, for several cones,
// heights and intensities.
#include "scene/LightPools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

const double kDegree = 3.14159265358979 / 180;

// The share of the fill that stays under the fixed-function model's light (falloff 1) of a
// light shining straight down from height h onto a point r away from its foot.
double Model(double r, double h, double cosInner, double cosOuter, double intensity)
{
    const double cosine = h / std::sqrt(r * r + h * h);
    const double light = cosine * std::clamp((cosine - cosOuter) / std::max(cosInner - cosOuter, 1e-4), 0.0, 1.0);
    return std::exp(-kLightGain * intensity * light);
}

// What the state program works out from the terms at (x, y).
double Drawn(const SPoolTerms& terms, float x, float y)
{
    const float t = std::clamp(
        terms.ramp[0] * x + (terms.ramp[1] * y + (terms.ramp[2] * (x * x + y * y) + terms.ramp[3])), 0.0f, 1.0f);
    return 1 + t * (terms.a + terms.b * t);
}

} // namespace

TEST(LightPools, ThePoolFollowsTheSpotlightModel)
{
    struct SCase
    {
        double inner, outer; // full angles, in degrees
        float x, y, height;  // the light over the state's plane
        float intensity;
        double tolerance; // of the share
    } cases[] = {
        {10, 40, 0, 0, 120, 1, 0.007},     // the scene's lights, over the state's centre
        {10, 40, 310, -240, 120, 1, 0.007}, // far from the state's origin
        {10, 40, 5, 7, 3, 1, 0.007},       // a state flown up close under the light
        {10, 40, 5, 7, 900, 1, 0.007},     // a state fallen far below it
        {10, 40, 0, 0, 120, 0.4f, 0.007},  // a dimmer light
        {10, 40, 0, 0, 120, 2.5f, 0.07},   // brighter than white: the share bends more
        {2, 24, -40, 60, 200, 1, 0.015},
        {30, 80, 0, 0, 50, 1, 0.04}, // a wide cone bends more than a quadratic follows
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.inner << "/" << c.outer << " degrees at height " << c.height
                                        << ", intensity " << c.intensity);
        const double cosInner = std::cos(c.inner / 2 * kDegree), cosOuter = std::cos(c.outer / 2 * kDegree);
        SPoolTerms terms;
        ASSERT_TRUE(PoolTermsFor(c.x, c.y, c.height, float(cosInner), float(cosOuter),
                                 FitPoolShape(float(cosInner), float(cosOuter), c.intensity), terms));
        const double rim = c.height * std::tan(c.outer / 2 * kDegree);
        EXPECT_NEAR(terms.radius, rim, rim * 1e-4);
        double worst = 0;
        for (int step = 0; step <= 240; ++step) // out to 1.2 times the rim, in two directions
        {
            const double r = rim * 1.2 * step / 240;
            for (double angle : {0.3, 2.2})
            {
                const float x = float(c.x + r * std::cos(angle)), y = float(c.y + r * std::sin(angle));
                worst = std::max(worst, std::abs(Drawn(terms, x, y) - Model(r, c.height, cosInner, cosOuter, c.intensity)));
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(LightPools, NoLightFromTheStatesPlaneOrUnderIt)
{
    const float cosInner = float(std::cos(5 * kDegree)), cosOuter = float(std::cos(20 * kDegree));
    const SPoolShape shape = FitPoolShape(cosInner, cosOuter, 1);
    SPoolTerms terms;
    EXPECT_FALSE(PoolTermsFor(0, 0, 0, cosInner, cosOuter, shape, terms));
    EXPECT_FALSE(PoolTermsFor(0, 0, -120, cosInner, cosOuter, shape, terms));
    // A dark light leaves the whole fill.
    const SPoolShape dark = FitPoolShape(cosInner, cosOuter, 0);
    EXPECT_EQ(dark.a, 0);
    EXPECT_EQ(dark.b, 0);
}
