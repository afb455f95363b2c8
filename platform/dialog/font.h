// Internal to the dialog boxes: the dialog font and its base units.
#pragma once

#include "platform/x11/canvas.h"

#include <memory>
#include <string>

namespace platform
{
namespace dialog
{

// A template names a Windows font ("MS Sans Serif" at 8 points); this is the stand-in that
// fontconfig finds for it. DejaVu Sans ships with the program's dependencies.
const char kStandInFamily[] = "DejaVu Sans";
// Points to pixels as Windows does at its default of 96 dots per inch.
const int kDotsPerInch = 96;

class DialogFont
{
public:
    DialogFont() = default;
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    // Opens the template's font, or its stand-in. False when no font can be had.
    bool Open(const char* family, int pointSize);

    // The dialog base units: the average width of the letters and the height of a line, in
    // pixels. A dialog unit is a quarter of the first and an eighth of the second.
    int AverageCharWidth() const { return m_averageWidth; }
    int Height() const { return m_height; }
    int TextWidth(const std::string& utf8) const { return m_font ? m_font->TextWidth(utf8) : 0; }
    const x11::CFont& Get() const { return *m_font; }

private:
    std::unique_ptr<x11::CFont> m_font;
    int m_averageWidth = 0;
    int m_height = 0;
};

// MulDiv as Windows rounds it (half away from zero), for dialog units to pixels.
int MulDiv(int value, int numerator, int denominator);

} // namespace dialog
} // namespace platform
