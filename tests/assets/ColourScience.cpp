/*
 * Measures how bright, how distinct and how alike sRGB colours are. Each calculation first undoes
 * the gamma curve with ToLinear, since the weights and matrices apply to linear light.
 * ContrastRatio builds on Luminance and DeltaE2000 on Lab, while Simulate returns to 0 to 255
 * through ToGamma, so its result can be fed to the others. The functions keep no changing state.
 */
#include "ColourScience.h"

#include <algorithm>
#include <cmath>

namespace support
{

namespace
{

double ToLinear(double c)
{
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double ToGamma(double c)
{
    // Simulation can leave 0 to 1: pure green under protanopia gives red 1.052583 and blue
    // -0.048116, which become 255 and 0.
    c = std::clamp(c, 0.0, 1.0);
    return 255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

std::array<double, 3> Lab(const Rgb& colour)
{
    const double r = ToLinear(colour[0]), g = ToLinear(colour[1]), b = ToLinear(colour[2]);
    // Dividing by the white point makes x, y and z about 1 for white, so white gets L 100 and a
    // and b near 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The straight piece replaces the cube root near black, where that becomes too steep.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

} // namespace

double Luminance(const Rgb& colour)
{
    return 0.2126 * ToLinear(colour[0]) + 0.7152 * ToLinear(colour[1]) + 0.0722 * ToLinear(colour[2]);
}

double ContrastRatio(const Rgb& a, const Rgb& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so argument order doesn't matter. Black against white gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb Simulate(const Rgb& colour, EVision vision)
{
    // Each row of the three matrices sums to 1 within rounding, so greys stay grey.
    static const double kProtanopia[3][3] = {
        {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
    static const double kDeuteranopia[3][3] = {
        {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
    static const double kTritanopia[3][3] = {
        {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};
    if (vision == EVision::Normal)
        return colour;
    const auto& m = vision == EVision::Protanopia     ? kProtanopia
                    : vision == EVision::Deuteranopia ? kDeuteranopia
                                                      : kTritanopia;
    const double l[3] = {ToLinear(colour[0]), ToLinear(colour[1]), ToLinear(colour[2])};
    Rgb out;
    for (int i = 0; i < 3; ++i)
        out[i] = ToGamma(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    return out;
}

double DeltaE2000(const Rgb& a, const Rgb& b)
{
    const double kRad = M_PI / 180;
    const auto [L1, a1, b1] = Lab(a);
    const auto [L2, a2, b2] = Lab(b);
    const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2), Cm = (C1 + C2) / 2;
    // G is 0.5 for greys and nears 0 for strong colours; it stretches the a axis where chroma is
    // low.
    const double G = 0.5 * (1 - std::sqrt(std::pow(Cm, 7) / (std::pow(Cm, 7) + std::pow(25.0, 7))));
    const double a1p = a1 * (1 + G), a2p = a2 * (1 + G);
    const double C1p = std::hypot(a1p, b1), C2p = std::hypot(a2p, b2);
    auto hue = [&](double x, double y) {
        // A grey has no hue; 0 lets the sum in hm equal the other colour's hue.
        if (x == 0 && y == 0)
            return 0.0;
        const double h = std::atan2(y, x) / kRad;
        return h < 0 ? h + 360 : h;
    };
    const double h1p = hue(a1p, b1), h2p = hue(a2p, b2);
    const double dL = L2 - L1, dC = C2p - C1p;
    double dh = 0;
    if (C1p * C2p != 0)
    {
        // Takes the short way round the circle: from 350 to 20 is -330, corrected to 30.
        dh = h2p - h1p;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(C1p * C2p) * std::sin(dh / 2 * kRad);
    const double Lm = (L1 + L2) / 2, Cmp = (C1p + C2p) / 2;
    double hm = h1p + h2p;
    if (C1p * C2p != 0)
    {
        // Hues more than 180 apart need their mean moved across 0: 350 and 20 sum to 370, less 360
        // is 10, halved 5.
        if (std::abs(h1p - h2p) > 180)
            hm += h1p + h2p < 360 ? 360 : -360;
        hm /= 2;
    }
    const double T = 1 - 0.17 * std::cos((hm - 30) * kRad) + 0.24 * std::cos(2 * hm * kRad) +
                     0.32 * std::cos((3 * hm + 6) * kRad) - 0.20 * std::cos((4 * hm - 63) * kRad);
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double RC = 2 * std::sqrt(std::pow(Cmp, 7) / (std::pow(Cmp, 7) + std::pow(25.0, 7)));
    const double SL = 1 + 0.015 * std::pow(Lm - 50, 2) / std::sqrt(20 + std::pow(Lm - 50, 2));
    const double SC = 1 + 0.045 * Cmp, SH = 1 + 0.015 * Cmp * T;
    // The rotation term matters mainly for blues, as dTheta peaks at hue 275 and fades away from
    // it.
    const double RT = -std::sin(2 * dTheta * kRad) * RC;
    return std::sqrt(std::pow(dL / SL, 2) + std::pow(dC / SC, 2) + std::pow(dH / SH, 2) + RT * (dC / SC) * (dH / SH));
}

} // namespace support
