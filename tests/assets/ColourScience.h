// Colour arithmetic for judging rendered pictures: relative luminance and contrast ratio
// (WCAG 2), CIELAB (D65) and the CIEDE2000 difference, and the simulation of protanopia,
// deuteranopia and tritanopia by Machado, Oliveira and Fernandes (2009) at full severity.
#pragma once

#include <array>

namespace support
{

using Rgb = std::array<double, 3>; // sRGB, 0 to 255

enum class EVision
{
    Normal,
    Protanopia,
    Deuteranopia,
    Tritanopia,
};

double Luminance(const Rgb& colour);
double ContrastRatio(const Rgb& a, const Rgb& b);
Rgb Simulate(const Rgb& colour, EVision vision);
double DeltaE2000(const Rgb& a, const Rgb& b);

} // namespace support
