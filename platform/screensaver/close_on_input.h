// When input closes the saver, by mode; one rule for both builds, from the saver window's
// messages to the decision. Plain C++: each build's DefScreenSaverProc hands its saver
// window's messages to CloseOnMessage and posts WM_CLOSE when it says so.
//
// - Full screen: any key, any mouse button, losing the foreground to another program, or a
//   pointer that has moved farther than kMoveThreshold pixels (a circle: the same distance
//   in every direction) from where it was when the saver started. Measured from there, not
//   from the first movement reported: a window appearing under the pointer is reported as a
//   movement of nothing, a quick first movement as one large step, which must close at once,
//   and a movement made while the saver was starting (before its window could see it) counts.
// - A window of its own: q or Escape (the window manager's close button closes it too).
// - A borrowed window (-root, -window-id, /p) and everything else: no input; its owner
//   decides.
#pragma once

#include "platform/screensaver/command_line.h"

#include <cstdint>
#include <functional>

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

// Whether the pointer at (toX, toY) is outside the circle of kMoveThreshold around (fromX, fromY).
bool MovedBeyondThreshold(long fromX, long fromY, long toX, long toY);

// Virtual-key codes of the keys that close a window of its own (VK_ESCAPE, 'Q').
const unsigned kKeyEscape = 0x1B;
const unsigned kKeyQ = 'Q';

// The window messages the rule reads, by their numbers: those of Windows, which the window
// layers of both builds deliver.
namespace saver_message
{
const unsigned kActivateApp = 0x001C;
const unsigned kKeyDown = 0x0100;
const unsigned kSysKeyDown = 0x0104;
const unsigned kMouseMove = 0x0200;
const unsigned kLeftButtonDown = 0x0201;
const unsigned kRightButtonDown = 0x0204;
const unsigned kMiddleButtonDown = 0x0207;
const unsigned kExtraButtonDown = 0x020B;
const unsigned kNonClientMouseMove = 0x00A0;
const unsigned kNonClientLeftButtonDown = 0x00A1;
const unsigned kNonClientRightButtonDown = 0x00A4;
const unsigned kNonClientMiddleButtonDown = 0x00A7;
} // namespace saver_message

// The input a window message carries: false for a message that carries none the rule reads
// (a key going up, the foreground coming back, ...). Any thread.
bool InputOfMessage(unsigned message, uint64_t wParam, SaverInput* input, unsigned* key);

// Where the pointer is on the screen; false when it cannot be told.
typedef std::function<bool(long* x, long* y)> PointerReader;

// The rule for one saver window. Window thread.
class CCloseOnInput
{
public:
    explicit CCloseOnInput(SaverMode mode = SaverMode::Window) : m_mode(mode) {}

    // Where the pointer was when the saver started; without it the first movement reported
    // stands in.
    void PointerAtStart(long x, long y);

    // Whether this input closes the saver. True once: the close is then on its way.
    bool Closes(SaverInput input, unsigned key = 0, long x = 0, long y = 0);

    // The same for a message of the saver window; the pointer is read only for a movement.
    bool ClosesOn(unsigned message, uint64_t wParam, const PointerReader& pointer);

    // Whether a movement to x, y left the circle around the start (false without a start).
    bool MovedFromStart(long x, long y) const;

    SaverMode Mode() const { return m_mode; }

private:
    bool Applies(SaverInput input, unsigned key, long x, long y);

    SaverMode m_mode;
    bool m_startKnown = false;
    long m_startX = 0, m_startY = 0;
    bool m_closing = false;
};

// The framework's rule for this process's saver window, started once, as the process starts,
// in the mode of the command line and with the pointer where it is then. Window thread.
void StartCloseOnInput(SaverMode mode, const PointerReader& pointer);
CCloseOnInput& SaverCloseRule();

// What the saver window's DefScreenSaverProc does with each message: true when the saver
// must close (post WM_CLOSE). Window thread.
bool CloseOnMessage(unsigned message, uint64_t wParam, const PointerReader& pointer);

// Input in a box the system shows above a full-screen saver (a message box, a dialog): the
// box takes the keys and clicks, and would otherwise leave a saver that only its OK button
// ends. Whether the message, read in the box's loop before the box sees it, ends the saver
// by the rule; the framework then closes the box and, once the system code has returned from
// it, the saver (BoxAskedToEnd). Window thread.
bool CloseOnBoxInput(unsigned message, uint64_t wParam, const PointerReader& pointer);
bool BoxAskedToEnd();

} // namespace platform
