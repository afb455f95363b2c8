// Parsing the saver's command line.
#include "platform/screensaver/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace platform
{

namespace
{

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "-x", "--x" and "/x" all name the option x; anything else is not an option.
bool OptionName(const std::string& argument, std::string* name)
{
    if (argument.size() > 2 && argument[0] == '-' && argument[1] == '-')
        *name = argument.substr(2);
    else if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/'))
        *name = argument.substr(1);
    else
        return false;
    *name = Lower(*name);
    return true;
}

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
    size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (digits == text.size())
        return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        parsed = text[0] == '-' ? kMinDelay : kMaxDelay;
    *value = parsed < kMinDelay ? kMinDelay : parsed > kMaxDelay ? kMaxDelay : long(parsed);
    return true;
}

// XScreenSaver's options that every display mode takes and Votescape has no use for.
bool IsIgnoredFlag(const std::string& name)
{
    for (const char* flag : {"mono", "install", "noinstall", "pair", "sync"})
        if (name == flag)
            return true;
    return false;
}
bool IsIgnoredWithValue(const std::string& name)
{
    return name == "visual" || name == "xrm";
}

} // namespace

bool ParseWindowId(const std::string& text, unsigned long* id)
{
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return false;
    for (char c : digits)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    errno = 0;
    unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE || value == 0 || value > 0xFFFFFFFFull)
        return false;
    *id = (unsigned long)value;
    return true;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        std::string name;
        if (!OptionName(argument, &name))
            return Failure("unexpected argument \"" + argument + "\"");

        // Options that take a window id: "-window-id ID", "/p ID", also "/p:ID", "-window-id=ID".
        std::string value;
        bool hasValue = false;
        for (const char* withId : {"window-id", "p"})
        {
            std::string key = withId;
            if (name == key || name.compare(0, key.size() + 1, key + ":") == 0 ||
                name.compare(0, key.size() + 1, key + "=") == 0)
            {
                if (name.size() > key.size())
                    value = argument.substr(argument.size() - (name.size() - key.size() - 1));
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else
                    return Failure("option \"" + argument + "\" needs a window id");
                name = key;
                hasValue = true;
                break;
            }
        }
        if (hasValue)
        {
            if (!ParseWindowId(value, &result.window))
                return Failure("\"" + value + "\" is not a window id");
            result.mode = name == "p" ? SaverMode::Preview : SaverMode::WindowId;
            continue;
        }

        if (name == "help" || name == "h" || name == "?")
        {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (name == "version")
        {
            result.action = CommandLine::Action::Version;
            return result;
        }
        // Options with a value in the next argument.
        if (name == "delay" || name == "display" || name == "geometry" || name == "server" ||
            IsIgnoredWithValue(name))
        {
            if (i + 1 >= arguments.size())
                return Failure("option \"" + argument + "\" needs a value");
            const std::string& given = arguments[++i];
            if (name == "delay" && !ParseDecimal(given, &result.delay))
                return Failure("\"" + given + "\" is not a number of microseconds");
            if (name == "display")
                result.display = given;
            if (name == "geometry")
                result.geometry = given;
            if (name == "server")
            {
                result.server = given;
                result.serverGiven = true;
            }
            continue;
        }
        if (IsIgnoredFlag(name))
            continue;

        if (name == "window")
            result.mode = SaverMode::Window;
        else if (name == "fullscreen" || name == "s")
            result.mode = SaverMode::FullScreen;
        else if (name == "root")
            result.mode = SaverMode::Root;
        else if (name == "fps")
            result.showFps = true;
        else if (name == "no-fps")
            result.showFps = false;
        else if (name == "c" || name.compare(0, 2, "c:") == 0)
        {
            result.mode = SaverMode::Configure;
            result.window = 0;
            std::string parent = argument.substr(argument.size() - (name.size() > 2 ? name.size() - 2 : 0));
            if (name.size() > 2 && !ParseWindowId(parent, &result.window))
                return Failure("\"" + parent + "\" is not a window id");
        }
        else
            return Failure("unknown option \"" + argument + "\"");
    }
    return result;
}

std::string UsageText()
{
    return "Usage: votescape [-window | -fullscreen | -root | -window-id ID] [-fps | -no-fps]\n"
           "                 [-delay MICROSECONDS] [-server HOST[:PORT]] [-display DISPLAY]\n"
           "                 [-geometry WxH+X+Y]\n"
           "       votescape [/s | /c[:ID] | /p ID]\n"
           "       votescape --help | --version\n"
           "\n"
           "  -window            draw in a window of its own (the default); q or Escape closes it\n"
           "  -fullscreen, /s    cover the screen; a key, a click or moving the mouse closes it\n"
           "  -root              draw into $XSCREENSAVER_WINDOW, else the root window\n"
           "  -window-id ID      draw into another program's window (0x... or decimal)\n"
           "  /p ID              the same, as the preview of a settings program\n"
           "  /c, /c:ID          show the configuration dialog\n"
           "  -fps, -no-fps      show the frame rate in a corner, or not (the default)\n"
           "  -delay US          microseconds between frames (default 16000; 10000 to 1000000)\n"
           "  -server HOST[:PORT] the data server (default $VOTESCAPE_DATA_SERVER)\n"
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
