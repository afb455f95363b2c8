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
    // -delay: microseconds between frames, within kMinDelay..kMaxDelay; -1 when not given.
    long delay = -1;
    std::string display;  // -display: the X display, instead of $DISPLAY; empty when not given
    std::string geometry; // -geometry: size and place of a window of its own (X geometry)
    std::string server;   // -server HOST[:PORT]: the data server; empty when not given
    bool serverGiven = false;
    std::string error; // Action::Error: what was wrong, for the first line of the message
};

// Bounds of -delay: the frame timer's interval cannot go below the timer's 10 ms, and a
// second between frames is as slow as a screen saver is worth watching.
const long kMinDelay = 0;
const long kMaxDelay = 1000000;

// The arguments after the program name. The last mode given wins, and the last of -fps and
// -no-fps; --help and --version end the parse. XScreenSaver's common options are taken:
// -delay, -display, -geometry and -server are kept, -mono, -install, -noinstall, -pair,
// -sync, -visual X and -xrm X are accepted and ignored. A -delay outside the bounds is
// brought to the nearest one. Any thread.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text printed by --help (standard output) and after an error (standard error).
std::string UsageText();

// An X window id: hexadecimal with 0x, else decimal; false for anything else or 0.
bool ParseWindowId(const std::string& text, unsigned long* id);

} // namespace platform
