// Parsing the saver's command line.
#include "platform/screensaver/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace platform
{

namespace
{

// The cast matters: std::tolower is undefined for negative values, which bytes above 0x7F would be
// where char is signed.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "-x", "--x" and "/x" all name the option x; anything else is not an option.
bool OptionName(const std::string& argument, std::string* name)
{
    // Two dashes are tried first, or "--help" would be named "-help". A name found here is never
    // empty, which FindWindowSwitch relies on. "-" alone is no option, while "-5" and "/tmp" count
    // as options.
    if (argument.size() > 2 && argument[0] == '-' && argument[1] == '-')
        *name = argument.substr(2);
    else if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/'))
        *name = argument.substr(1);
    else
        return false;
    *name = Lower(*name);
    return true;
}

// Only the action and the error are set; the other fields keep their defaults, so nothing parsed
// before the error reaches the caller.
CommandLine Failure(const std::string& error)
{
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = error;
    return result;
}

// A decimal number, with an optional sign.
bool ParseDecimal(const std::string& text, long* value)
{
    if (text.empty())
        return false;
    // digits is the index of the first digit. A sign with nothing behind it makes it equal to the
    // size, and the text is refused.
    size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (digits == text.size())
        return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    // A number too large even for long long takes the limit on the side of its sign. Smaller ones
    // outside kMinDelay to kMaxDelay are clamped below, so a number out of range is corrected, not
    // refused.
    if (errno == ERANGE)
        parsed = text[0] == '-' ? kMinDelay : kMaxDelay;
    *value = parsed < kMinDelay ? kMinDelay : parsed > kMaxDelay ? kMaxDelay : long(parsed);
    return true;
}

// A whole number without a sign, brought down to limit when it is larger.
bool ParseWholeNumber(const std::string& text, long limit, long* value)
{
    if (text.empty())
        return false;
    // strtoull by itself would accept leading spaces and a minus sign, so the characters are
    // checked first. With a limit of 60, "90" gives 60 and "-1" is refused.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    *value = errno == ERANGE || parsed > (unsigned long long)limit ? limit : long(parsed);
    return true;
}

// XScreenSaver's options that every display mode takes and Votescape has no use for.
bool IsIgnoredFlag(const std::string& name)
{
    // These stand alone, so the argument after one of them is read as the next option.
    for (const char* flag : {"mono", "install", "noinstall", "pair", "sync"})
        if (name == flag)
            return true;
    return false;
}
// These have no effect either, but their value must still be consumed by TakeValue, or Parse would
// stop at it as an unexpected argument.
bool IsIgnoredWithValue(const std::string& name)
{
    return name == "visual" || name == "xrm";
}

// The Windows switches that name a window, after a colon or in the next argument: the
// preview needs one, the dialog and the password switch may go without.
struct WindowSwitch
{
    // In lower case, because OptionName lowers the name it is compared with.
    char letter;
    SaverMode mode;
    // Whether the switch without a window id is an error.
    bool needsWindow;
};
const WindowSwitch kWindowSwitches[] = {
    {'p', SaverMode::Preview, true},
    {'c', SaverMode::Configure, false},
    {'a', SaverMode::Password, false},
};

// The Windows switch with a window that name is ("p", "p:123"), null for none.
const WindowSwitch* FindWindowSwitch(const std::string& name)
{
    // The letter must be the whole name or stand before a colon, so "p" and "p:123" match but
    // "pair" does not. That lets Parse try these switches before XScreenSaver's options. name must
    // not be empty.
    for (const WindowSwitch& candidate : kWindowSwitches)
        if (name[0] == candidate.letter && (name.size() == 1 || name[1] == ':'))
            return &candidate;
    return nullptr;
}

// Keeps TakeWindowSwitch from taking the next option as a window id: in "/c -fps", "-fps" is left
// for Parse.
bool LooksLikeOption(const std::string& argument)
{
    std::string ignored;
    return OptionName(argument, &ignored);
}

// Where the parse stands: the arguments, the next one to read, and the result so far.
class CParser
{
public:
    // The arguments are held by reference, so the vector must outlive the parser.
    CParser(const std::vector<std::string>& arguments, Conventions conventions)
        : m_arguments(arguments), m_x(conventions == Conventions::WindowsAndX)
    {
        // No switch at all: Windows asks for the settings (a double click on the .scr);
        // XScreenSaver's display modes open a window of their own.
        m_result.mode = m_x ? SaverMode::Window : SaverMode::Configure;
    }

    // Options are applied in order, so the last one naming a mode wins. The loop also ends as soon
    // as the action is no longer Run: after --help or --version, the remaining arguments are not
    // examined, and even a wrong one gives no error.
    CommandLine Parse()
    {
        while (m_next < m_arguments.size() && m_result.action == CommandLine::Action::Run)
        {
            const std::string& argument = m_arguments[m_next++];
            std::string name;
            if (!OptionName(argument, &name))
                return Failure("unexpected argument \"" + argument + "\"");
            if (const WindowSwitch* windowSwitch = FindWindowSwitch(name))
            {
                if (!TakeWindowSwitch(*windowSwitch, argument))
                    return m_failure;
            }
            else if (!(m_x && TakeXOption(name, argument)))
            {
                // False from TakeXOption means either an unknown name or a bad value. Only the
                // second has filled m_failure, so each message passed to Fail must be non-empty.
                if (!m_failure.error.empty())
                    return m_failure;
                // "s" is tried last and under both conventions; under Windows' own, it is the only
                // name left besides the window switches.
                if (name != "s")
                    return Failure("unknown option \"" + argument + "\"");
                m_result.mode = SaverMode::FullScreen;
            }
        }
        return m_result;
    }

private:
    // Returning false lets a caller record the failure and leave in one statement; Parse then
    // hands out m_failure.
    bool Fail(const std::string& error)
    {
        m_failure = Failure(error);
        return false;
    }

    // "/p HWND", "/p:HWND", "/c", "/c HWND", "/c:HWND", "/a", "/a HWND".
    bool TakeWindowSwitch(const WindowSwitch& windowSwitch, const std::string& argument)
    {
        std::string value;
        bool given = false;
        // A colon settles it: "/p:" counts as given with an empty value, which ParseWindowId
        // refuses, and the next argument is not used in its place.
        size_t colon = argument.find(':');
        if (colon != std::string::npos)
        {
            value = argument.substr(colon + 1);
            given = true;
        }
        else if (m_next < m_arguments.size() && !LooksLikeOption(m_arguments[m_next]))
        {
            value = m_arguments[m_next++];
            given = true;
        }
        // Mode and window are set together, so an id left by an earlier option does not carry
        // over: "-window-id 5 /c" ends in Configure with window 0. Zero can stand for no window
        // because ParseWindowId does not accept it.
        m_result.mode = windowSwitch.mode;
        m_result.window = 0;
        // "/c" alone succeeds here with window 0, while "/p" alone records the failure.
        if (!given)
            return !windowSwitch.needsWindow || Fail("option \"" + argument + "\" needs a window id");
        if (!ParseWindowId(value, m_x, &m_result.window))
            return Fail("\"" + value + "\" is not a window id");
        return true;
    }

    // XScreenSaver's options and --help, --version; false for a name that is none of them.
    bool TakeXOption(const std::string& name, const std::string& argument)
    {
        // "-window-id ID", and "--window-id=ID" as a Linux user would also write it.
        const std::string windowId = "window-id";
        // The comparison covers "window-id" and the equals sign, ten characters in all. Plain
        // "window" does not match and is handled further down.
        if (name == windowId || name.compare(0, windowId.size() + 1, windowId + "=") == 0)
        {
            std::string value;
            // A name longer than "window-id" can only be the form with the equals sign. The value
            // is cut from argument, as the user wrote it, since name has been lowered.
            if (name.size() > windowId.size())
                value = argument.substr(argument.find('=') + 1);
            else if (m_next < m_arguments.size())
                value = m_arguments[m_next++];
            else
                return Fail("option \"" + argument + "\" needs a window id");
            // Hexadecimal is accepted without asking m_x, since Parse calls this method only when
            // m_x is set.
            if (!ParseWindowId(value, true, &m_result.window))
                return Fail("\"" + value + "\" is not a window id");
            m_result.mode = SaverMode::WindowId;
            return true;
        }
        if (name == "help" || name == "h" || name == "?")
            m_result.action = CommandLine::Action::Help;
        else if (name == "version")
            m_result.action = CommandLine::Action::Version;
        else if (name == "delay" || name == "display" || name == "geometry" || name == "server" ||
                 name == "refresh" || IsIgnoredWithValue(name))
            return TakeValue(name, argument);
        else if (IsIgnoredFlag(name))
            ;
        else if (name == "window")
            m_result.mode = SaverMode::Window;
        else if (name == "fullscreen")
            m_result.mode = SaverMode::FullScreen;
        else if (name == "root")
            m_result.mode = SaverMode::Root;
        else if (name == "fps")
            m_result.showFps = true;
        else if (name == "no-fps")
            m_result.showFps = false;
        else
            return false;
        // The name was one of these options, even if it had no effect, so Parse goes on to the
        // next argument.
        return true;
    }

    // Options with a value in the next argument.
    bool TakeValue(const std::string& name, const std::string& argument)
    {
        // The next argument is taken whatever it looks like. This is what lets "-delay -5" arrive
        // as a number, which ParseDecimal then raises to kMinDelay, but it also means that
        // "-display -fps" uses "-fps" as the display.
        if (m_next >= m_arguments.size())
            return Fail("option \"" + argument + "\" needs a value");
        const std::string& given = m_arguments[m_next++];
        if (name == "delay" && !ParseDecimal(given, &m_result.delay))
            return Fail("\"" + given + "\" is not a number of microseconds");
        // The value is checked only for the options that have a format here. display, geometry and
        // server are kept as given, and the values of visual and xrm are dropped.
        if (name == "refresh" && !ParseWholeNumber(given, kMaxRefresh, &m_result.refresh))
            return Fail("\"" + given + "\" is not a number of minutes");
        if (name == "display")
            m_result.display = given;
        if (name == "geometry")
            m_result.geometry = given;
        if (name == "server")
        {
            // The separate flag lets the caller tell an empty server value from an option that was
            // not given.
            m_result.server = given;
            m_result.serverGiven = true;
        }
        return true;
    }

    const std::vector<std::string>& m_arguments;
    const bool m_x;
    // Index of the next unread argument. Whoever takes a value moves it on, so Parse does not see
    // that value again.
    size_t m_next = 0;
    CommandLine m_result;
    // Its error stays empty until Fail runs; Parse uses that as the sign that nothing has failed.
    CommandLine m_failure;
};

} // namespace

bool ParseWindowId(const std::string& text, bool hex, unsigned long* id)
{
    // The prefix counts only when hex is allowed and something follows it. "0x1F" then gives 31;
    // without hex it is refused at the x, as is "0x" alone in either case.
    bool isHex = hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = isHex ? text.substr(2) : text;
    if (digits.empty())
        return false;
    // Checked by hand because strtoull would also accept spaces, a sign or a second "0x", and
    // would stop quietly at the first wrong character.
    for (char c : digits)
        if (!(isHex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    errno = 0;
    unsigned long long value = std::strtoull(digits.c_str(), nullptr, isHex ? 16 : 10);
    // Zero is kept for no window, and an id must fit in 32 bits: 4294967295 is the largest
    // accepted. id is not written when the result is false.
    if (errno == ERANGE || value == 0 || value > 0xFFFFFFFFull)
        return false;
    *id = (unsigned long)value;
    return true;
}

int ConfigurationExitStatus(long long dialogResult)
{
    // -1 is how the Windows dialog functions report that no dialog could be shown, and becomes
    // exit status 1. Other results pass through as the status.
    return dialogResult == -1 ? 1 : int(dialogResult);
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, Conventions conventions)
{
    // The parser lives only for this call and returns its result by value, so nothing refers to
    // arguments afterwards.
    return CParser(arguments, conventions).Parse();
}

// The numbers in these texts are written out, not taken from the constants. A change to the delay
// or refresh limits, or to the options in CParser, has to be made here as well.
std::string UsageText(Conventions conventions)
{
    if (conventions == Conventions::Windows)
        return "Usage: votescape.scr [/s | /c [HWND] | /p HWND | /a]\n"
               "\n"
               "  /s                 show the saver on the whole screen\n"
               "  /c, /c HWND        show the settings (also with no switch at all)\n"
               "  /p HWND, /p:HWND   draw into that window, the preview of the settings\n"
               "  /a                 set a password (old Windows versions): nothing to do\n"
               "\n"
               "Switches take / or - in either case.\n";
    // The text for WindowsAndX, the conventions under which CParser also takes XScreenSaver's
    // options.
    return "Usage: votescape [-window | -fullscreen | -root | -window-id ID] [-fps | -no-fps]\n"
           "                 [-delay MICROSECONDS] [-server HOST[:PORT] | -server URL]\n"
           "                 [-refresh MINUTES]\n"
           "                 [-display DISPLAY]\n"
           "                 [-geometry WxH+X+Y]\n"
           "       votescape [/s | /c [ID] | /p ID | /a]\n"
           "       votescape --help | --version\n"
           "\n"
           "  -window            draw in a window of its own (the default); q or Escape closes it\n"
           "  -fullscreen, /s    cover the screen; a key, a click or moving the mouse closes it\n"
           "  -root              draw into $XSCREENSAVER_WINDOW, else the root window\n"
           "  -window-id ID      draw into another program's window (0x... or decimal)\n"
           "  /p ID, /p:ID       the same, as the preview of a settings program\n"
           "  /c, /c ID, /c:ID   show the configuration dialog\n"
           "  /a                 set a password (old Windows versions): nothing to do\n"
           "  -fps, -no-fps      show the frame rate in a corner, or not (the default)\n"
           "  -delay US          microseconds between frames (default 16000; 10000 to 1000000)\n"
           "  -server HOST[:PORT] the data server of /Votescape.xml, over HTTP\n"
           "  -server URL        the poll document at an http:// or https:// URL\n"
           "                     (default $VOTESCAPE_DATA_SERVER; none: the local copy)\n"
           "  -refresh MINUTES   check the feed again every so many minutes while running\n"
           "                     unless it names its own time (default 10; 0: never; 60 at most)\n"
           "  -display DISPLAY   the X display (default $DISPLAY)\n"
           "  -geometry WxH+X+Y  size and place of the window of its own\n"
           "  -mono, -install, -noinstall, -pair, -sync, -visual V, -xrm R\n"
           "                     XScreenSaver's other common options: accepted, no effect\n"
           "  --help             print this text\n"
           "  --version          print the version\n"
           "\n"
           "Options take one or two dashes; the Windows switches take / or - in any case.\n"
           "SIGTERM or SIGINT ends it after an orderly shutdown, by that signal.\n";
}

} // namespace platform
