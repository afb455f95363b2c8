// Internal to the platform layer: what the dialog boxes draw with, in X11 terms but without
// Xlib types (Xlib and Xft stay in platform/x11): a font found by fontconfig, and a paint of a
// window through a picture off the screen, so that a pressed button does not flicker.
// Colours are 0xRRGGBB. Objects are used on one thread (the dialog's owner).
#pragma once

#include "platform/win_types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{
namespace x11
{

class CFont
{
public:
    // The family at the size, or the stand-in where fontconfig has no such family; null
    // without a display or without any font.
    static std::unique_ptr<CFont> Open(const char* family, const char* standIn, int pixelSize);
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    int Ascent() const;
    int Height() const; // ascent and descent
    int TextWidth(const std::string& utf8) const;

private:
    struct SFont;
    explicit CFont(std::unique_ptr<SFont> font);
    std::unique_ptr<SFont> m_font;
    friend class CCanvas;
};

class CCanvas
{
public:
    // A paint of the window's top-left width x height pixels; null without a display.
    static std::unique_ptr<CCanvas> Begin(unsigned long window, int width, int height, const CFont& font);
    ~CCanvas();
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    void Fill(const RECT& rect, uint32_t rgb);
    void Outline(const RECT& rect, uint32_t rgb);
    void DottedOutline(const RECT& rect, uint32_t rgb);
    // Text with its top-left corner at (x, y), clipped to clip.
    void Text(const std::string& utf8, int x, int y, const RECT& clip, uint32_t rgb);
    // Rows of 0xRRGGBB pixels, top to bottom, with their top-left corner at (x, y).
    void Picture(const uint32_t* pixels, int width, int height, int x, int y);
    // Puts what was drawn on the window.
    void Show();

private:
    struct SCanvas;
    explicit CCanvas(std::unique_ptr<SCanvas> canvas);
    std::unique_ptr<SCanvas> m_canvas;
};

// True when a window manager runs on the display (it then draws the captions). Any thread.
bool WindowManagerRunning();
// Marks the window as a modal dialog of a fixed size, over owner (0 for none), with the
// background colour. Window thread.
void ApplyDialogHints(unsigned long window, unsigned long owner, int width, int height, uint32_t background);

} // namespace x11
} // namespace platform
