// The figures the state program needs for one spotlight's pool on a state, worked out once per
// state and frame instead of once per pixel (a software rasteriser would repeat every
// operation on them for every pixel).
//
// The scene's spotlights shine straight down on states lying flat in their z = 0 plane. For a
// light at height h over that plane and a point r away from its foot, the fixed-function model
// (falloff 1) gives light = cos * clamp((cos - cos outer) / (cos inner - cos outer)) with
// cos = h / sqrt(r^2 + h^2). Light moves a state's fill towards its lit colour: the share of
// the fill that stays is exp(-kLightGain * light), and under several lights the product of
// their shares. In u = r^2 / h^2 one light's share is the same curve for every height, so it
// is drawn as 1 + t (a + b t), where t runs linearly in r^2 from 0 at the rim of the outer
// cone to 1 at the inner cone and a, b are fitted to the curve once per cone and intensity:
// within 0.007 for the scene's white lights and cones (about one step of eight-bit colour
// between a fill and its lit colour); less closely for wider cones and brighter lights
// (0.04 for 80 degrees, 0.07 for two and a half times white).
//
// Pure arithmetic, any thread.
#pragma once

// How quickly light brings a fill towards its lit colour.
constexpr double kLightGain = 1.5;

// The share of the fill that stays under one light: 1 + t (a + b t).
struct SPoolShape
{
    float a = 0;
    float b = 0;
};

// The least-squares fit of the share for a cone and a light's intensity (the mean of its
// diffuse colour). The cosines are of half the inner and outer angles (as the engine keeps
// them); an inner cone no narrower than the outer one gives a hard-edged pool.
SPoolShape FitPoolShape(float cosHalfInner, float cosHalfOuter, float intensity);

// One light's terms for a state, in the state's own coordinates:
//   t = clamp(ramp.x x + ramp.y y + ramp.z (x^2 + y^2) + ramp.w, 0, 1)
//   share that stays = 1 + t (a + b t)
struct SPoolTerms
{
    float ramp[4] = {0, 0, 0, 0};
    float a = 0;
    float b = 0;
    float radius = 0; // of the pool: no light beyond it
};

// The terms of a spotlight at (x, y, height) over the state's plane with the cone and shape
// given. False when it sheds no light on the plane (at or under it).
bool PoolTermsFor(float x, float y, float height, float cosHalfInner, float cosHalfOuter, const SPoolShape& shape,
                  SPoolTerms& terms);
