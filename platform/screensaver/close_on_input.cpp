// When input closes the saver.
#include "platform/screensaver/close_on_input.h"

namespace platform
{

namespace
{
CCloseOnInput g_rule{SaverMode::Preview}; // no input closes anything until it is started
// Nothing here sets this back to false, not even StartCloseOnInput: once a box was asked to end,
// the answer stays.
bool g_boxAskedToEnd = false;
} // namespace

bool MovedBeyondThreshold(long fromX, long fromY, long toX, long toY)
{
    long dx = toX - fromX, dy = toY - fromY;
    // Squares are compared, which avoids a root. A move of 6 and 8 gives 100, not more than 10 *
    // 10, and stays inside; 8 and 7 give 113 and are outside.
    return dx * dx + dy * dy > long(kMoveThreshold) * kMoveThreshold;
}

// Callers must test the result first: an unknown message leaves input unwritten, and kActivateApp
// writes it even when the answer is false. key is 0 for everything but a key.
bool InputOfMessage(unsigned message, uint64_t wParam, SaverInput* input, unsigned* key)
{
    using namespace saver_message;
    *key = 0;
    switch (message)
    {
    case kKeyDown:
    case kSysKeyDown:
        *input = SaverInput::Key;
        *key = unsigned(wParam);
        return true;
    case kLeftButtonDown:
    case kRightButtonDown:
    case kMiddleButtonDown:
    case kExtraButtonDown:
    case kNonClientLeftButtonDown:
    case kNonClientRightButtonDown:
    case kNonClientMiddleButtonDown:
        *input = SaverInput::Button;
        return true;
    case kMouseMove:
    case kNonClientMouseMove:
        *input = SaverInput::PointerMove;
        return true;
    case kActivateApp:
        // wParam TRUE: this program comes to the foreground; FALSE: another one took it.
        *input = SaverInput::Deactivated;
        return wParam == 0;
    default:
        return false;
    }
}

void CCloseOnInput::PointerAtStart(long x, long y)
{
    m_startKnown = true;
    m_startX = x;
    m_startY = y;
}

bool CCloseOnInput::Closes(SaverInput input, unsigned key, long x, long y)
{
    // m_closing is tested first, so input arriving after the decision neither asks for a second
    // close nor reaches Applies.
    if (m_closing || !Applies(input, key, x, y))
        return false;
    m_closing = true;
    return true;
}

bool CCloseOnInput::ClosesOn(unsigned message, uint64_t wParam, const PointerReader& pointer)
{
    SaverInput input;
    unsigned key;
    if (!InputOfMessage(message, wParam, &input, &key))
        return false;
    long x = 0, y = 0;
    // The mode is tested before the reader is called, so other modes never query the pointer. A
    // movement whose position cannot be read is dropped rather than measured from 0, 0.
    if (input == SaverInput::PointerMove && (m_mode != SaverMode::FullScreen || !pointer || !pointer(&x, &y)))
        return false; // only full screen reads movements
    return Closes(input, key, x, y);
}

bool CCloseOnInput::MovedFromStart(long x, long y) const
{
    return m_startKnown && MovedBeyondThreshold(m_startX, m_startY, x, y);
}

bool CCloseOnInput::Applies(SaverInput input, unsigned key, long x, long y)
{
    if (m_mode == SaverMode::Window)
        return input == SaverInput::Key && (key == kKeyQ || key == kKeyEscape);
    if (m_mode != SaverMode::FullScreen)
        return false;
    if (input != SaverInput::PointerMove)
        return true;
    // With no known start, the first movement becomes the start and closes nothing; later ones are
    // measured from it. This is why Applies is not const.
    if (!m_startKnown)
    {
        PointerAtStart(x, y);
        return false;
    }
    return MovedFromStart(x, y);
}

void StartCloseOnInput(SaverMode mode, const PointerReader& pointer)
{
    // Assigning a new rule also clears the closing state and the old start. If the pointer cannot
    // be read, the start stays unknown and Applies takes it from the first movement.
    g_rule = CCloseOnInput(mode);
    long x = 0, y = 0;
    if (pointer && pointer(&x, &y))
        g_rule.PointerAtStart(x, y);
}

// The reference stays valid across StartCloseOnInput, which overwrites the same object.
CCloseOnInput& SaverCloseRule()
{
    return g_rule;
}

bool CloseOnMessage(unsigned message, uint64_t wParam, const PointerReader& pointer)
{
    return g_rule.ClosesOn(message, wParam, pointer);
}

} // namespace platform

namespace platform
{

bool CloseOnBoxInput(unsigned message, uint64_t wParam, const PointerReader& pointer)
{
    // The mode comes first: in a window of its own, Escape meant for the box would otherwise count
    // as the saver's close key and use up the rule's single true. As ClosesOn is true only once,
    // the flag keeps the answer for later calls.
    if (g_rule.Mode() == SaverMode::FullScreen && g_rule.ClosesOn(message, wParam, pointer))
        g_boxAskedToEnd = true;
    return g_boxAskedToEnd;
}

bool BoxAskedToEnd()
{
    return g_boxAskedToEnd;
}

} // namespace platform
