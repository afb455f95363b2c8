// The saver's command line: every form of the table, and what is refused.
#include "platform/screensaver/command_line.h"

#include <gtest/gtest.h>

using platform::CommandLine;
using platform::ParseCommandLine;
using platform::SaverMode;
using Action = CommandLine::Action;

namespace
{

struct SCase
{
    std::vector<std::string> arguments;
    Action action;
    SaverMode mode;
    unsigned long window;
    bool fps;
};

TEST(CommandLine, AcceptsBothFamiliesOfOptions)
{
    const SCase cases[] = {
        {{}, Action::Run, SaverMode::Window, 0, false},
        {{"-window"}, Action::Run, SaverMode::Window, 0, false},
        {{"--window"}, Action::Run, SaverMode::Window, 0, false},
        {{"/s"}, Action::Run, SaverMode::FullScreen, 0, false},
        {{"/S"}, Action::Run, SaverMode::FullScreen, 0, false},
        {{"-s"}, Action::Run, SaverMode::FullScreen, 0, false},
        {{"-fullscreen"}, Action::Run, SaverMode::FullScreen, 0, false},
        {{"--fullscreen", "-fps"}, Action::Run, SaverMode::FullScreen, 0, true},
        {{"-root"}, Action::Run, SaverMode::Root, 0, false},
        {{"-root", "--fps"}, Action::Run, SaverMode::Root, 0, true},
        {{"-window-id", "0x1a00005"}, Action::Run, SaverMode::WindowId, 0x1a00005, false},
        {{"--window-id", "12345"}, Action::Run, SaverMode::WindowId, 12345, false},
        {{"-window-id=0X2A"}, Action::Run, SaverMode::WindowId, 42, false},
        {{"/p", "4242"}, Action::Run, SaverMode::Preview, 4242, false},
        {{"/P:0x10"}, Action::Run, SaverMode::Preview, 16, false},
        {{"/c"}, Action::Run, SaverMode::Configure, 0, false},
        {{"/C:77"}, Action::Run, SaverMode::Configure, 77, false},
        {{"-c"}, Action::Run, SaverMode::Configure, 0, false},
        {{"-window", "-fullscreen"}, Action::Run, SaverMode::FullScreen, 0, false}, // the last wins
        {{"--help"}, Action::Help, SaverMode::Window, 0, false},
        {{"-help"}, Action::Help, SaverMode::Window, 0, false},
        {{"-root", "--version", "-bogus"}, Action::Version, SaverMode::Root, 0, false},
    };
    for (const SCase& c : cases)
    {
        std::string joined;
        for (const std::string& a : c.arguments)
            joined += a + " ";
        CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << joined << line.error;
        EXPECT_EQ(line.mode, c.mode) << joined;
        EXPECT_EQ(line.window, c.window) << joined;
        EXPECT_EQ(line.showFps, c.fps) << joined;
    }
}

TEST(CommandLine, RefusesUnknownOptionsAndBadWindowIds)
{
    const std::vector<std::string> refused[] = {
        {"-bogus"},      {"window"},          {"-window-id"},       {"-window-id", "zz"}, {"-window-id", "0x"},
        {"/p", "0"},     {"/p", "-5"},        {"/p", "0x1ffffffff"}, {"/c:abc"},           {"/a"},
        {"-window-id", "012a"}, {"---window"},
        // XScreenSaver's options that take a value, without it; a delay that is no number.
        {"-delay"}, {"-delay", "fast"}, {"-delay", "16ms"}, {"-display"}, {"-geometry"}, {"-visual"},
        {"-xrm"}, {"-server"},
    };
    for (const auto& arguments : refused)
    {
        CommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.action, Action::Error) << arguments[0];
        EXPECT_FALSE(line.error.empty());
    }
    EXPECT_NE(platform::UsageText().find("-window-id ID"), std::string::npos);
}

// The options every XScreenSaver display mode takes: a user may add any of them to the
// programs line. The ones Votescape has a use for are kept, the others accepted and dropped.
TEST(CommandLine, TakesXScreenSaverCommonOptions)
{
    CommandLine line = ParseCommandLine({"-root", "-mono", "-install", "-noinstall", "-pair", "-sync", "-visual",
                                         "TrueColor", "-xrm", "*foo: bar", "--delay", "30000", "-display", ":7",
                                         "-geometry", "640x480+10-20", "-server", "127.0.0.1:8080", "-fps"});
    EXPECT_EQ(line.action, Action::Run) << line.error;
    EXPECT_EQ(line.mode, SaverMode::Root);
    EXPECT_TRUE(line.showFps);
    EXPECT_EQ(line.delay, 30000);
    EXPECT_EQ(line.display, ":7");
    EXPECT_EQ(line.geometry, "640x480+10-20");
    EXPECT_EQ(line.server, "127.0.0.1:8080");
    EXPECT_TRUE(line.serverGiven);

    EXPECT_EQ(ParseCommandLine({}).delay, -1);
    EXPECT_FALSE(ParseCommandLine({}).serverGiven);
    EXPECT_FALSE(ParseCommandLine({"-fps", "-no-fps"}).showFps); // the last one wins
    EXPECT_TRUE(ParseCommandLine({"--no-fps", "--fps"}).showFps);

    // -delay within its bounds: 0 to one second.
    const std::pair<const char*, long> delays[] = {
        {"16000", 16000}, {"0", 0}, {"-5", 0}, {"1000000", 1000000}, {"5000000", 1000000},
        {"99999999999999999999999", 1000000}, {"+20000", 20000},
    };
    for (const auto& delay : delays)
        EXPECT_EQ(ParseCommandLine({"-delay", delay.first}).delay, delay.second) << delay.first;
}

} // namespace
