// When input closes the saver.
#include "platform/screensaver/close_on_input.h"

namespace platform
{

void CCloseOnInput::PointerAtStart(long x, long y)
{
    m_startKnown = true;
    m_startX = x;
    m_startY = y;
}

bool CCloseOnInput::Closes(SaverInput input, unsigned key, long x, long y)
{
    if (m_closing || !Applies(input, key, x, y))
        return false;
    m_closing = true;
    return true;
}

bool CCloseOnInput::Applies(SaverInput input, unsigned key, long x, long y)
{
    if (m_mode == SaverMode::Window)
        return input == SaverInput::Key && (key == kKeyQ || key == kKeyEscape);
    if (m_mode != SaverMode::FullScreen)
        return false;
    if (input != SaverInput::PointerMove)
        return true;
    if (!m_startKnown)
    {
        PointerAtStart(x, y);
        return false;
    }
    long dx = x - m_startX, dy = y - m_startY;
    return dx * dx + dy * dy > long(kMoveThreshold) * kMoveThreshold;
}

} // namespace platform
