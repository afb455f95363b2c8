// What the data tests need to know of the system they run on: what the message boxes said,
// and whether WinINet is Wine's, which differs from Windows' in the places the tests name.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace support
{

// Collects the text of every message box shown while it lives. With dialogs turned off on
// Linux a box is written to standard error, which is captured; on Windows each box is read
// and answered with OK from a thread of its own.
class CMessageBoxes
{
public:
    CMessageBoxes();
    ~CMessageBoxes();
    CMessageBoxes(const CMessageBoxes&) = delete;
    CMessageBoxes& operator=(const CMessageBoxes&) = delete;

    // Stops collecting; the caption and text of each box seen, a line each.
    std::string Text();

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};

// True when the program runs under Wine (never on Linux itself).
bool RunningUnderWine();

// For a case Wine does not do as Windows does (why: null when it does): true under Wine,
// after saying that the case is not checked and why.
inline bool NotCheckedUnderWine(const char* what, const char* why)
{
    if (!why || !RunningUnderWine())
        return false;
    std::printf("[   WINE   ] %s: not checked, %s\n", what, why);
    return true;
}

} // namespace support
