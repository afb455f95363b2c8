/*
 * Turns a point size into pixels through MulDiv, opens the font at that size and measures the base
 * units from it.
 */
#include "platform/dialog/font.h"

#include <cstdlib>

namespace platform
{
namespace dialog
{

bool DialogFont::Open(const char* family, int pointSize)
{
    // 8 points, also used for zero or less, give (768 + 36) / 72 = 11 pixels.
    m_font = x11::CFont::Open(family, kStandInFamily, MulDiv(pointSize > 0 ? pointSize : 8, kDotsPerInch, 72));
    if (!m_font)
        return false;
    // As Windows measures a dialog font: the 52 letters' width over 26, halved and rounded up.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Both divisions truncate: 338 pixels give 13, then 14 / 2 = 7.
    m_averageWidth = (TextWidth(letters) / 26 + 1) / 2;
    m_height = m_font->Height();
    return m_averageWidth > 0 && m_height > 0;
}

int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = (long long)value * numerator;
    long long half = std::llabs((long long)denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    // Working on magnitudes makes ties round away from zero: -5 * 1 / 2 gives (5 + 1) / 2 = 3,
    // then -3.
    long long magnitude = (std::llabs(product) + half) / std::llabs((long long)denominator);
    return int(negative ? -magnitude : magnitude);
}

} // namespace dialog
} // namespace platform
