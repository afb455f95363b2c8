// The data tests' view of Linux: message boxes go to standard error (dialogs are off in the
// tests), and this is not Wine.
#include "tests/support/Platform.h"

#include <gtest/gtest.h>

namespace support
{

struct CMessageBoxes::SState
{
    bool capturing = true;
    std::string text;
};

CMessageBoxes::CMessageBoxes() : m_state(std::make_unique<SState>())
{
    ::testing::internal::CaptureStderr();
}

CMessageBoxes::~CMessageBoxes()
{
    Text();
}

std::string CMessageBoxes::Text()
{
    if (m_state->capturing)
    {
        m_state->text = ::testing::internal::GetCapturedStderr();
        m_state->capturing = false;
    }
    return m_state->text;
}

bool RunningUnderWine()
{
    return false;
}

} // namespace support
