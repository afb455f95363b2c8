// The Windows screen-saver command line: /s runs full screen, /p HWND draws a preview into
// that window, /c (or /c:HWND) shows the configuration dialog, as does no switch at all;
// /a (the password of old Windows versions) asks for nothing here. "-" may stand for "/",
// the letter may be either case, and the window may follow a colon or a space.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace windows_saver
{

enum class SaverMode
{
    FullScreen, // /s
    Preview,    // /p HWND
    Configure,  // /c, /c:HWND, or nothing
    Password,   // /a HWND: nothing to do
    Invalid,    // anything else, or /p without a window
};

struct SaverCommandLine
{
    SaverMode mode = SaverMode::Configure;
    HWND window = nullptr; // Preview: the window to draw in; Configure: the dialog's parent
};

// The arguments after the program name. Any thread.
SaverCommandLine ParseSaverCommandLine(const std::vector<std::wstring>& arguments);

// The arguments of this process after the program name. Any thread.
std::vector<std::wstring> ProcessArguments();

} // namespace windows_saver
