// The saver's command line: one table of every form under both conventions, what each build
// makes of it. Built into the Linux tests and the Windows tests under Wine alike.
#include "platform/screensaver/command_line.h"

#include <gtest/gtest.h>

using platform::CommandLine;
using platform::Conventions;
using platform::ParseCommandLine;
using platform::SaverMode;
using Action = CommandLine::Action;

namespace
{

struct SExpected
{
    Action action;
    SaverMode mode;
    unsigned long window;
};

const SExpected kRefused = {Action::Error, SaverMode::Window, 0};

struct SCase
{
    std::vector<std::string> arguments;
    SExpected windows; // Conventions::Windows: the Windows build
    SExpected x;       // Conventions::WindowsAndX: the X11 build
};

std::string Joined(const std::vector<std::string>& arguments)
{
    std::string joined;
    for (const std::string& a : arguments)
        joined += a + " ";
    return joined;
}

void Check(const std::vector<std::string>& arguments, Conventions conventions, const SExpected& expected)
{
    std::string shown = Joined(arguments) + (conventions == Conventions::Windows ? "(Windows)" : "(X)");
    CommandLine line = ParseCommandLine(arguments, conventions);
    EXPECT_EQ(line.action, expected.action) << shown << " " << line.error;
    if (expected.action == Action::Error)
    {
        EXPECT_FALSE(line.error.empty()) << shown;
        return;
    }
    if (expected.action != Action::Run)
        return;
    EXPECT_EQ(line.mode, expected.mode) << shown;
    EXPECT_EQ(line.window, expected.window) << shown;
}

TEST(CommandLine, OneTableForBothConventions)
{
    const SExpected window = {Action::Run, SaverMode::Window, 0};
    const SExpected fullScreen = {Action::Run, SaverMode::FullScreen, 0};
    const SExpected configure = {Action::Run, SaverMode::Configure, 0};
    const SExpected root = {Action::Run, SaverMode::Root, 0};
    const SExpected password = {Action::Run, SaverMode::Password, 0};
    auto preview = [](unsigned long id) { return SExpected{Action::Run, SaverMode::Preview, id}; };
    auto configureFor = [](unsigned long id) { return SExpected{Action::Run, SaverMode::Configure, id}; };
    auto windowId = [](unsigned long id) { return SExpected{Action::Run, SaverMode::WindowId, id}; };
    auto passwordFor = [](unsigned long id) { return SExpected{Action::Run, SaverMode::Password, id}; };
    const SCase cases[] = {
        // No switch: Windows asks for the settings (a double click on the .scr), X for a window.
        {{}, configure, window},
        // What Windows itself passes, in any case, with / or -.
        {{"/s"}, fullScreen, fullScreen},
        {{"/S"}, fullScreen, fullScreen},
        {{"-s"}, fullScreen, fullScreen},
        {{"/p", "4242"}, preview(4242), preview(4242)},
        {{"/p:4242"}, preview(4242), preview(4242)},
        {{"/P", "4242"}, preview(4242), preview(4242)},
        {{"/c"}, configure, configure},
        {{"-c"}, configure, configure},
        {{"/c:132456"}, configureFor(132456), configureFor(132456)},
        {{"/C", "77"}, configureFor(77), configureFor(77)},
        {{"/a"}, password, password},
        {{"/a", "5"}, passwordFor(5), passwordFor(5)},
        {{"/a:5"}, passwordFor(5), passwordFor(5)},
        {{"/c", "/s"}, fullScreen, fullScreen}, // the last mode wins; /s is no window of /c
        {{"/p", "4294967295"}, preview(0xFFFFFFFF), preview(0xFFFFFFFF)},
        // Window ids in hexadecimal, as X programs print them: the X build only.
        {{"/p", "0x1F"}, kRefused, preview(0x1F)},
        {{"/P:0x10"}, kRefused, preview(16)},
        {{"/c:0x2A"}, kRefused, configureFor(42)},
        // Refused by both.
        {{"/p"}, kRefused, kRefused},         // a preview needs its window
        {{"/p", "-5"}, kRefused, kRefused},   // not a window, and not taken as one
        {{"/p", "0"}, kRefused, kRefused},
        {{"/p", "12ab"}, kRefused, kRefused},
        {{"/p", "4294967296"}, kRefused, kRefused}, // past 32 bits
        {{"/p", "0x1ffffffff"}, kRefused, kRefused},
        {{"/p:"}, kRefused, kRefused},
        {{"/p=4242"}, kRefused, kRefused}, // no form of Windows'
        {{"/c:abc"}, kRefused, kRefused},
        {{"/a", "x"}, kRefused, kRefused},
        {{"/x"}, kRefused, kRefused},
        {{"s"}, kRefused, kRefused},
        {{"/save"}, kRefused, kRefused},
        {{"/s", "extra"}, kRefused, kRefused},
        {{"---window"}, kRefused, kRefused},
        // XScreenSaver's options: the X build only.
        {{"-window"}, kRefused, window},
        {{"--window"}, kRefused, window},
        {{"-fullscreen"}, kRefused, fullScreen},
        {{"--fullscreen", "-fps"}, kRefused, fullScreen},
        {{"-root"}, kRefused, root},
        {{"-root", "--fps"}, kRefused, root},
        {{"-window-id", "0x1a00005"}, kRefused, windowId(0x1a00005)},
        {{"--window-id", "12345"}, kRefused, windowId(12345)},
        {{"-window-id=0X2A"}, kRefused, windowId(42)},
        {{"-window", "-fullscreen"}, kRefused, fullScreen}, // the last wins
        {{"-window-id"}, kRefused, kRefused},
        {{"-window-id", "zz"}, kRefused, kRefused},
        {{"-window-id", "0x"}, kRefused, kRefused},
        {{"-window-id", "012a"}, kRefused, kRefused},
        {{"-bogus"}, kRefused, kRefused},
        {{"window"}, kRefused, kRefused},
        {{"--help"}, kRefused, {Action::Help, SaverMode::Window, 0}},
        {{"-help"}, kRefused, {Action::Help, SaverMode::Window, 0}},
        {{"-root", "--version", "-bogus"}, kRefused, {Action::Version, SaverMode::Root, 0}},
    };
    for (const SCase& c : cases)
    {
        Check(c.arguments, Conventions::Windows, c.windows);
        Check(c.arguments, Conventions::WindowsAndX, c.x);
    }
    EXPECT_NE(platform::UsageText(Conventions::WindowsAndX).find("-window-id ID"), std::string::npos);
}

// What the process ends with after /c (the dialog's result, as the Windows framework's; the
// system's dialog ends with 1 for OK and Cancel), and what a refused switch is answered with
// in each convention: the switches that convention takes.
TEST(CommandLine, DialogStatusAndUsageOfEachConvention)
{
    const struct
    {
        long long result;
        int status;
    } statuses[] = {{1, 1}, {0, 0}, {-1, 1}};
    for (const auto& c : statuses)
        EXPECT_EQ(platform::ConfigurationExitStatus(c.result), c.status) << c.result;

    CommandLine refused = platform::ParseCommandLine({"/x"}, Conventions::Windows);
    EXPECT_EQ(refused.error, "unknown option \"/x\"");
    std::string windows = platform::UsageText(Conventions::Windows);
    EXPECT_NE(windows.find("/p HWND"), std::string::npos) << windows;
    EXPECT_EQ(windows.find("-window-id"), std::string::npos) << windows;
}

TEST(CommandLine, RefusesXScreenSaverOptionsWithoutTheirValue)
{
    const std::vector<std::string> refused[] = {
        {"-delay"}, {"-delay", "fast"}, {"-delay", "16ms"}, {"-display"}, {"-geometry"}, {"-visual"},
        {"-xrm"},   {"-server"}, {"-refresh"}, {"-refresh", "soon"}, {"-refresh", "-1"}, {"-refresh", "2.5"},
    };
    for (const auto& arguments : refused)
    {
        CommandLine line = ParseCommandLine(arguments, Conventions::WindowsAndX);
        EXPECT_EQ(line.action, Action::Error) << Joined(arguments);
        EXPECT_FALSE(line.error.empty());
    }
}

// The options every XScreenSaver display mode takes: a user may add any of them to the
// programs line. The ones Votescape has a use for are kept, the others accepted and dropped.
TEST(CommandLine, TakesXScreenSaverCommonOptions)
{
    CommandLine line = ParseCommandLine({"-root", "-mono", "-install", "-noinstall", "-pair", "-sync", "-visual",
                                         "TrueColor", "-xrm", "*foo: bar", "--delay", "30000", "-display", ":7",
                                         "-geometry", "640x480+10-20", "-server", "127.0.0.1:8080", "-fps"},
                                        Conventions::WindowsAndX);
    EXPECT_EQ(line.action, Action::Run) << line.error;
    EXPECT_EQ(line.mode, SaverMode::Root);
    EXPECT_TRUE(line.showFps);
    EXPECT_EQ(line.delay, 30000);
    EXPECT_EQ(line.display, ":7");
    EXPECT_EQ(line.geometry, "640x480+10-20");
    EXPECT_EQ(line.server, "127.0.0.1:8080");
    EXPECT_TRUE(line.serverGiven);

    auto parse = [](const std::vector<std::string>& arguments) {
        return ParseCommandLine(arguments, Conventions::WindowsAndX);
    };
    EXPECT_EQ(parse({}).delay, -1);
    EXPECT_FALSE(parse({}).serverGiven);
    EXPECT_FALSE(parse({"-fps", "-no-fps"}).showFps); // the last one wins
    EXPECT_TRUE(parse({"--no-fps", "--fps"}).showFps);

    // -delay within its bounds: the timer's 10 ms to one second.
    const std::pair<const char*, long> delays[] = {
        {"16000", 16000}, {"10000", 10000}, {"9999", 10000}, {"0", 10000}, {"-5", 10000}, {"1000000", 1000000}, {"5000000", 1000000},
        {"99999999999999999999999", 1000000}, {"-99999999999999999999999", 10000}, {"+20000", 20000},
    };
    for (const auto& delay : delays)
        EXPECT_EQ(parse({"-delay", delay.first}).delay, delay.second) << delay.first;

    // -refresh: Votescape's own, minutes between checks of the feed, 0 for none.
    const std::pair<const char*, long> refreshes[] = {
        {"10", 10}, {"0", 0}, {"60", 60}, {"61", 61}, {"99999999999999999999999", platform::kMaxRefresh},
    };
    EXPECT_EQ(parse({}).refresh, -1);
    for (const auto& refresh : refreshes)
        EXPECT_EQ(parse({"-refresh", refresh.first}).refresh, refresh.second) << refresh.first;
    EXPECT_EQ(ParseCommandLine({"/s", "-refresh", "5"}, Conventions::Windows).action, Action::Error);
}

} // namespace
