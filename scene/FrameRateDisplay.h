// The frame rate in the top right corner of the saver (-fps), as XScreenSaver's display modes
// show theirs: frames counted over about a second, shown as "FPS: 59.8". Window thread.
#pragma once

#include "platform/win32.h"

namespace Ogre
{
class Overlay;
class OverlayElement;
} // namespace Ogre

class CFrameRateDisplay
{
public:
    // Builds its own overlay; the overlay resources (font and panel material) must be loaded.
    // The overlay belongs to the engine and goes with its overlay system. Returns false, with
    // nothing shown, when the engine refuses; throws nothing.
    bool Create();

    // Counts a frame rendered at tick; the figure changes once a second. Does nothing before
    // Create succeeded.
    void FrameRendered(DWORD tick);

    // The figure shown, for tests; 0 until a second has passed.
    double FramesPerSecond() const { return m_framesPerSecond; }

private:
    Ogre::Overlay* m_overlay = nullptr;
    Ogre::OverlayElement* m_text = nullptr;
    DWORD m_windowStart = 0;
    int m_frames = 0;
    bool m_started = false;
    double m_framesPerSecond = 0;
};
