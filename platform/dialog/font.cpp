#include "platform/dialog/font.h"

#include <cstdlib>

namespace platform
{
namespace dialog
{

DialogFont::~DialogFont()
{
    if (m_font)
        XftFontClose(m_display, m_font);
}

bool DialogFont::Open(Display* display, int screen, const char* family, int pointSize)
{
    if (!display)
        return false;
    int pixelSize = MulDiv(pointSize > 0 ? pointSize : 8, kDotsPerInch, 72);
    // The template's family first: fontconfig falls back to the stand-in when it has no such font.
    std::string pattern = std::string(family ? family : "") + "," + kStandInFamily + ":pixelsize=" +
                          std::to_string(pixelSize);
    m_display = display;
    m_font = XftFontOpenName(display, screen, pattern.c_str());
    if (!m_font)
        return false;
    // As Windows measures a dialog font: the 52 letters' width over 26, halved and rounded up.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    m_averageWidth = (TextWidth(letters) / 26 + 1) / 2;
    m_height = m_font->ascent + m_font->descent;
    return m_averageWidth > 0 && m_height > 0;
}

int DialogFont::TextWidth(const std::string& utf8) const
{
    if (!m_font || utf8.empty())
        return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(m_display, m_font, reinterpret_cast<const FcChar8*>(utf8.data()), int(utf8.size()), &extents);
    return extents.xOff;
}

int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = (long long)value * numerator;
    long long half = std::llabs((long long)denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    long long magnitude = (std::llabs(product) + half) / std::llabs((long long)denominator);
    return int(negative ? -magnitude : magnitude);
}

} // namespace dialog
} // namespace platform
