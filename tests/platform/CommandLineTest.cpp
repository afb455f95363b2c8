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
    };
    for (const auto& arguments : refused)
    {
        CommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.action, Action::Error) << arguments[0];
        EXPECT_FALSE(line.error.empty());
    }
    EXPECT_NE(platform::UsageText().find("-window-id ID"), std::string::npos);
}

} // namespace
