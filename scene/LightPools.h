// The figures the state program needs for one spotlight's pool on a state, worked out once per
// state and frame instead of once per pixel (a software rasteriser would repeat every
// operation on them for every pixel).
//
// The scene's spotlights shine straight down on states lying flat in their z = 0 plane. For a
// light at height h over that plane and a point r away from its foot, the fixed-function model
// (falloff 1) gives light = cos * clamp((cos - cos outer) / (cos inner - cos outer)) with
// cos = h / sqrt(r^2 + h^2). In u = r^2 / h^2 that is the same curve for every height, so it
// is drawn as t (a + b t), where t runs linearly in r^2 from 0 at the rim of the outer cone to
// 1 at the inner cone and a, b are fitted to the curve once per cone: within 0.005 of the
// model for the scene's cones (a fraction of one step of eight-bit colour), within 0.04 for
// a cone as wide as 80 degrees.
//
// Pure arithmetic, any thread.
#pragma once

// light ~= t (a + b t) for a light of unit intensity.
struct SPoolShape
{
    float a = 0;
    float b = 0;
};

// The least-squares fit of the model's curve for a cone. The cosines are of half the inner
// and outer angles (as the engine keeps them); an inner cone no narrower than the outer one
// gives a hard-edged pool.
SPoolShape FitPoolShape(float cosHalfInner, float cosHalfOuter);

// One light's terms for a state, in the state's own coordinates:
//   t = clamp(ramp.x x + ramp.y y + ramp.z (x^2 + y^2) + ramp.w, 0, 1)
//   light = t (a + b t)
struct SPoolTerms
{
    float ramp[4] = {0, 0, 0, 0};
    float a = 0;
    float b = 0;
    float radius = 0; // of the pool: no light beyond it
};

// The terms of a spotlight at (x, y, height) over the state's plane, of the given intensity
// (the mean of its diffuse colour) and shape. False when it sheds no light on the plane (at
// or under it, or dark).
bool PoolTermsFor(float x, float y, float height, float cosHalfInner, float cosHalfOuter, float intensity,
                  const SPoolShape& shape, SPoolTerms& terms);
