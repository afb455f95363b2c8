#include "scene/LightPools.h"

#include <algorithm>
#include <cmath>

namespace
{

// Square of the tangent of an angle from its cosine.
double TangentSquared(double cosine)
{
    cosine = std::clamp(cosine, 1e-6, 1.0);
    return 1 / (cosine * cosine) - 1;
}

// The model's light in u = r^2 / h^2.
double ModelAt(double u, double cosInner, double cosOuter)
{
    const double cosine = 1 / std::sqrt(1 + u);
    const double span = std::max(cosInner - cosOuter, 1e-4);
    return cosine * std::clamp((cosine - cosOuter) / span, 0.0, 1.0);
}

// The ramp t at u, and the extent of the ramp in u.
struct SRamp
{
    double inner;
    double outer;
    double At(double u) const { return std::clamp((outer - u) / (outer - inner), 0.0, 1.0); }
};

SRamp RampFor(double cosInner, double cosOuter)
{
    const double outer = TangentSquared(cosOuter);
    // A pool with a hard rim still needs a ramp of some width to divide by.
    const double inner = std::min(TangentSquared(cosInner), outer * (1 - 1e-4));
    return {inner, outer};
}

} // namespace

SPoolShape FitPoolShape(float cosHalfInner, float cosHalfOuter, float intensity)
{
    const SRamp ramp = RampFor(cosHalfInner, cosHalfOuter);
    // Normal equations of the fit of a t + b t^2 to the share's change, sampled evenly in u
    // over the whole pool.
    const int kSamples = 256;
    double tt = 0, tt3 = 0, t4 = 0, tl = 0, t2l = 0;
    for (int i = 0; i <= kSamples; ++i)
    {
        const double u = ramp.outer * i / kSamples;
        const double t = ramp.At(u);
        const double change = std::exp(-kLightGain * intensity * ModelAt(u, cosHalfInner, cosHalfOuter)) - 1;
        tt += t * t;
        tt3 += t * t * t;
        t4 += t * t * t * t;
        tl += t * change;
        t2l += t * t * change;
    }
    const double determinant = tt * t4 - tt3 * tt3;
    if (std::abs(determinant) < 1e-12)
        return {};
    return {float((tl * t4 - t2l * tt3) / determinant), float((tt * t2l - tt3 * tl) / determinant)};
}

bool PoolTermsFor(float x, float y, float height, float cosHalfInner, float cosHalfOuter, const SPoolShape& shape,
                  SPoolTerms& terms)
{
    if (!(height > 0))
        return false;
    const SRamp ramp = RampFor(cosHalfInner, cosHalfOuter);
    // t = (outer - r^2) / (outer - inner) with r^2 = (x - px)^2 + (y - py)^2, in units.
    const double h2 = double(height) * height;
    const double outer = ramp.outer * h2, inner = ramp.inner * h2;
    const double slope = -1 / (outer - inner);
    terms.ramp[0] = float(-2 * slope * x);
    terms.ramp[1] = float(-2 * slope * y);
    terms.ramp[2] = float(slope);
    terms.ramp[3] = float(slope * (double(x) * x + double(y) * y) - slope * outer);
    terms.a = shape.a;
    terms.b = shape.b;
    terms.radius = float(std::sqrt(outer));
    return true;
}
