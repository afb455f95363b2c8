// When input closes the saver, by mode; one rule for both builds. Plain C++: the platform's
// DefScreenSaverProc turns its messages into SaverInput and posts WM_CLOSE when this says so.
//
// - Full screen: any key, any mouse button, losing the foreground to another program, or a
//   pointer that has moved farther than kMoveThreshold pixels (a circle: the same distance
//   in every direction) from where it was when the saver window appeared. Measured from
//   there, not from the first movement reported: a window appearing under the pointer is
//   reported as a movement of nothing, and a quick first movement as one large step, which
//   must close at once.
// - A window of its own: q or Escape (the window manager's close button closes it too).
// - A borrowed window (-root, -window-id, /p) and everything else: no input; its owner
//   decides.
#pragma once

#include "platform/screensaver/command_line.h"

namespace platform
{

enum class SaverInput
{
    Key,         // a key went down; key is its virtual-key code
    Button,      // a mouse button went down
    PointerMove, // the pointer is at x, y on the screen
    Deactivated, // another program took the foreground
};

// Pointer movement that closes a full-screen saver: farther than this from where it started.
const int kMoveThreshold = 10;

// Virtual-key codes of the keys that close a window of its own (VK_ESCAPE, 'Q').
const unsigned kKeyEscape = 0x1B;
const unsigned kKeyQ = 'Q';

// The rule for one saver window. Window thread.
class CCloseOnInput
{
public:
    explicit CCloseOnInput(SaverMode mode = SaverMode::Window) : m_mode(mode) {}

    // Where the pointer was when the saver window appeared; without it the first movement
    // reported stands in.
    void PointerAtStart(long x, long y);

    // Whether this input closes the saver. True once: the close is then on its way.
    bool Closes(SaverInput input, unsigned key = 0, long x = 0, long y = 0);

private:
    bool Applies(SaverInput input, unsigned key, long x, long y);

    SaverMode m_mode;
    bool m_startKnown = false;
    long m_startX = 0, m_startY = 0;
    bool m_closing = false;
};

} // namespace platform
