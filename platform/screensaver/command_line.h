// The saver's command line, one grammar for both builds. The Windows screen-saver switches
// (/ or -, either case) are what Windows itself passes: /s, /p HWND or /p:HWND, /c, /c HWND
// or /c:HWND, /a [HWND], window handles in decimal. The X11 build speaks XScreenSaver's
// options besides them (one or two dashes) and takes window ids in hexadecimal (0x...) too,
// as X programs print them. Plain C++: both builds compile and test this file.
#pragma once

#include <string>
#include <vector>

namespace platform
{

// The conventions a build speaks.
enum class Conventions
{
    Windows,     // the Windows switches only; no switch at all asks for the settings
    WindowsAndX, // those and XScreenSaver's options; no switch at all is a window of its own
};

enum class SaverMode
{
    Window,     // none (X), -window: an ordinary window of its own
    FullScreen, // /s, -fullscreen
    Root,       // -root: $XSCREENSAVER_WINDOW, else the root window (borrowed)
    WindowId,   // -window-id ID: someone else's window (borrowed)
    Preview,    // /p HWND: the preview window of a settings program (borrowed)
    Configure,  // none (Windows), /c, /c HWND: the configuration dialog
    Password,   // /a [HWND]: set a password, as old Windows versions asked; nothing to do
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
    // -refresh MINUTES: minutes between checks of the feed while the saver runs (0: none), at
    // most kMaxRefresh; -1 when not given.
    long refresh = -1;
    std::string error; // Action::Error: what was wrong, for the first line of the message
};

// Bounds of -delay: the frame timer's interval cannot go below the timer's 10 ms, and a
// second between frames is as slow as a screen saver is worth watching.
const long kMinDelay = 10000;
const long kMaxDelay = 1000000;
// A bound for -refresh that keeps the number whole; the saver's setting has a lower one.
const long kMaxRefresh = 1000000;

// The arguments after the program name. The last mode given wins, and the last of -fps and
// -no-fps; --help and --version end the parse. XScreenSaver's common options are taken:
// -delay, -display, -geometry, -server and Votescape's own -refresh are kept, -mono, -install, -noinstall, -pair,
// -sync, -visual X and -xrm X are accepted and ignored. A -delay outside the bounds is
// brought to the nearest one. Any thread.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, Conventions conventions);

// The usage text of a convention: printed by --help (standard output) and after an error
// (standard error, or a box on Windows). Any thread.
std::string UsageText(Conventions conventions);

// The exit status of a run of the configuration dialog (/c): the dialog's result, as the
// Windows framework ends the process with it (the system's dialog ends with 1, for OK and
// Cancel alike); 1 when the dialog could not be shown (a result of -1). Any thread.
int ConfigurationExitStatus(long long dialogResult);

// A window id: decimal, or with hex also hexadecimal with 0x; false for anything else, for
// 0 and for values past 32 bits (window handles and X ids both fit in 32 bits). Any thread.
bool ParseWindowId(const std::string& text, bool hex, unsigned long* id);

} // namespace platform
