// The overlay laid out for the window it is drawn in. The overlay resource is written in
// pixels for a 1024 x 768 window; the layout scales it with the window's height (one overlay
// pixel is `scale` window pixels, through the overlay manager's pixel ratio), and a window too
// small for that (a preview pane) gets a compact arrangement with larger type relative to the
// bar. Along the tally bar one overlay pixel stays one electoral vote at every size: the
// scale applies to the whole overlay, and the bar's lefts and widths are never touched here.
// Window thread.
#pragma once

#include "scene/Framing.h"
#include "simple/Settings.h"

#include <string>
#include <vector>

namespace Ogre
{
class Font;
class OverlayElement;
} // namespace Ogre

struct SOverlayLayoutChoice
{
    bool compact = false;
    float scale = 1.0f; // window pixels per overlay pixel
};

// The layout for a viewport of width x height pixels: the full one at the height's share of
// 768 pixels, no smaller than keeps its smallest type readable, when it fits the window;
// otherwise the compact one, as large as fits.
SOverlayLayoutChoice ChooseOverlayLayout(int width, int height);

class COverlayLayout
{
public:
    // Remembers the overlay as its resource defines it (the full layout). Once, after the
    // overlay resource is parsed and its fonts loaded.
    void Capture();

    // Lays the overlay out for a viewport of width x height, with fonts rendered at the size
    // their text is shown (made on demand as "<family>@<pixels>", the family's own face and
    // characters), for every text area of every overlay; nothing when the size did not change.
    // Logs the choice. Throws the engine's exception when the engine fails.
    void Apply(int width, int height);

    // After a frame has been drawn: logs the rectangle of each element in window pixels (left
    // top right bottom; for text, of the caption drawn, followed by the caption in double
    // quotes), once per layout and once after captions changed, when the setting
    // asks for it (Simple::LogsOverlayRectangles).
    void FrameRendered();

    // Captions changed (the tally, the state panel): their rectangles are logged again after
    // the next frame, when the setting asks for it.
    void ContentChanged() { m_rectanglesDue = m_applied && Simple::LogsOverlayRectangles(); }

    const SOverlayLayoutChoice& Current() const { return m_current; }

    // Where an element is drawn in the current layout, in window pixels; an empty rectangle at
    // the origin when the overlay lacks it. (The engine's own derived positions are brought up
    // to date only by the next frame.)
    SPictureRect DrawnRect(const char* name) const;

private:
    struct SSaved
    {
        Ogre::OverlayElement* element;
        float left, top, width, height, charHeight, spaceWidth;
    };

    void ApplyCompact();
    void ShowLegend();
    void RestoreFull();
    void RenderFonts();
    void UseFonts(Ogre::OverlayElement* element);

    std::vector<SSaved> m_full;
    SOverlayLayoutChoice m_current;
    int m_width = 0;
    int m_height = 0;
    bool m_applied = false;
    bool m_rectanglesDue = false;
    // Per font family of the overlay, the font made for the current layout (empty: none yet).
    std::vector<std::string> m_fontNames;
};
