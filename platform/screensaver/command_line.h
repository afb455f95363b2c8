// The saver's command line: XScreenSaver's options (one or two dashes) and the Windows
// screen-saver switches (/ or -, any case).
#pragma once

#include <string>
#include <vector>

namespace platform
{

enum class SaverMode
{
    Window,     // none, -window: an ordinary window of its own
    FullScreen, // /s, -fullscreen
    Root,       // -root: $XSCREENSAVER_WINDOW, else the root window (borrowed)
    WindowId,   // -window-id ID: someone else's window (borrowed)
    Preview,    // /p ID: the preview window of a settings program (borrowed)
    Configure,  // /c, /c:ID: the configuration dialog
};

struct CommandLine
{
    enum class Action
    {
        Run,
        Help,
        Version,
        Error,
    };
    Action action = Action::Run;
    SaverMode mode = SaverMode::Window;
    unsigned long window = 0; // WindowId and Preview: the window; Configure: the parent, 0 for none
    bool showFps = false;
    std::string error; // Action::Error: what was wrong, for the first line of the message
};

// The arguments after the program name. The last mode given wins; --help and --version
// end the parse. Any thread.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text printed by --help (standard output) and after an error (standard error).
std::string UsageText();

// An X window id: hexadecimal with 0x, else decimal; false for anything else or 0.
bool ParseWindowId(const std::string& text, unsigned long* id);

} // namespace platform
