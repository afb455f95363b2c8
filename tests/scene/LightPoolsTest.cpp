// A spotlight's pool as the state program draws it from the scene's figures, against the
// fixed-function model it stands for, for several cones and heights.
#include "scene/LightPools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

const double kDegree = 3.14159265358979 / 180;

// The fixed-function model (falloff 1) of a light of unit intensity shining straight down
// from height h onto a point r away from its foot.
double Model(double r, double h, double cosInner, double cosOuter)
{
    const double cosine = h / std::sqrt(r * r + h * h);
    return cosine * std::clamp((cosine - cosOuter) / std::max(cosInner - cosOuter, 1e-4), 0.0, 1.0);
}

// What the state program works out from the terms at (x, y).
double Drawn(const SPoolTerms& terms, float x, float y)
{
    const float t = std::clamp(
        terms.ramp[0] * x + (terms.ramp[1] * y + (terms.ramp[2] * (x * x + y * y) + terms.ramp[3])), 0.0f, 1.0f);
    return t * (terms.a + terms.b * t);
}

} // namespace

TEST(LightPools, ThePoolFollowsTheSpotlightModel)
{
    struct SCase
    {
        double inner, outer; // full angles, in degrees
        float x, y, height;  // the light over the state's plane
        double tolerance;    // of light, against a full light of 1
    } cases[] = {
        {10, 40, 0, 0, 120, 0.005},     // the scene's lights, over the state's centre
        {10, 40, 310, -240, 120, 0.005}, // far from the state's origin
        {10, 40, 5, 7, 3, 0.005},       // a state flown up close under the light
        {10, 40, 5, 7, 900, 0.005},     // a state fallen far below it
        {2, 24, -40, 60, 200, 0.01},
        {30, 80, 0, 0, 50, 0.04}, // a wide cone bends more than a quadratic follows
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.inner << "/" << c.outer << " degrees at height " << c.height);
        const double cosInner = std::cos(c.inner / 2 * kDegree), cosOuter = std::cos(c.outer / 2 * kDegree);
        SPoolTerms terms;
        ASSERT_TRUE(PoolTermsFor(c.x, c.y, c.height, float(cosInner), float(cosOuter), 1,
                                 FitPoolShape(float(cosInner), float(cosOuter)), terms));
        const double rim = c.height * std::tan(c.outer / 2 * kDegree);
        EXPECT_NEAR(terms.radius, rim, rim * 1e-4);
        double worst = 0;
        for (int step = 0; step <= 240; ++step) // out to 1.2 times the rim, in two directions
        {
            const double r = rim * 1.2 * step / 240;
            for (double angle : {0.3, 2.2})
            {
                const float x = float(c.x + r * std::cos(angle)), y = float(c.y + r * std::sin(angle));
                worst = std::max(worst, std::abs(Drawn(terms, x, y) - Model(r, c.height, cosInner, cosOuter)));
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(LightPools, IntensityScalesAndNoLightFromUnderThePlane)
{
    const float cosInner = float(std::cos(5 * kDegree)), cosOuter = float(std::cos(20 * kDegree));
    const SPoolShape shape = FitPoolShape(cosInner, cosOuter);
    SPoolTerms full, half, terms;
    ASSERT_TRUE(PoolTermsFor(0, 0, 120, cosInner, cosOuter, 1, shape, full));
    ASSERT_TRUE(PoolTermsFor(0, 0, 120, cosInner, cosOuter, 0.5f, shape, half));
    EXPECT_NEAR(Drawn(half, 20, 0), Drawn(full, 20, 0) / 2, 1e-6);
    EXPECT_FALSE(PoolTermsFor(0, 0, 0, cosInner, cosOuter, 1, shape, terms));
    EXPECT_FALSE(PoolTermsFor(0, 0, -120, cosInner, cosOuter, 1, shape, terms));
    EXPECT_FALSE(PoolTermsFor(0, 0, 120, cosInner, cosOuter, 0, shape, terms));
}
