// The saver as XScreenSaver and a person use it: full screen closing on input but not on a
// jitter, drawing into windows it borrows and leaving them alive, stopping on SIGTERM
// whatever it is doing, the frame rate in a corner, no spinning without a map, and the
// installed layout.
#include "Harness.h"
#include "tests/support/HttpServer.h"
#include "votescape/version.h"
#include "tests/support/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

using namespace std::chrono_literals;

namespace
{

const char kSetUpDone[] = "Votescape::Created Lights";
const char kStatesComplete[] = "OnMessage : STATES_COMPLETE";

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Processor time (user + system) the process has used, in clock ticks; -1 when gone.
long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i)
    {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
        {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

class Saver : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        ASSERT_TRUE(x.Ok());
    }

    std::map<std::string, std::string> Environment(const std::string& dataServer = "127.0.0.1:9") const
    {
        // Port 9 refuses at once: the saver shows its local copy.
        return {{"DISPLAY", display.Name()},
                {"XDG_DATA_HOME", appData.Path()},
                {"VOTESCAPE_NO_DIALOGS", "1"},
                {"VOTESCAPE_DATA_SERVER", dataServer},
                {"VOTESCAPE_STOP_REPORT", ReportPath()}};
    }

    std::string LogPath() const { return support::AppDataDir(appData.Path()) + "/Votescape.log"; }
    std::string ReportPath() const { return appData.Path() + "/stops.txt"; }

    // The saver's own account of its last stop ("stop SIGTERM 87 ms orderly"): how long its
    // end took from the moment it heard of the stop; -1 without one.
    long ReportedStopMs() const
    {
        std::string text = support::ReadFile(ReportPath());
        size_t last = text.rfind("stop ", text.size() > 1 ? text.size() - 2 : 0);
        long ms = -1;
        char cause[32];
        if (last == std::string::npos || std::sscanf(text.c_str() + last, "stop %31s %ld ms", cause, &ms) != 2)
            return -1;
        return ms;
    }

    std::unique_ptr<support::CChildProcess> Start(const std::vector<std::string>& arguments,
                                      const std::map<std::string, std::string>& environment)
    {
        std::filesystem::remove(LogPath());
        std::filesystem::remove(ReportPath());
        return std::make_unique<support::CChildProcess>(support::SaverCommand(arguments), environment);
    }

    // The full-screen saver's window, once it covers the screen and input can reach it.
    unsigned long WaitForFullScreen()
    {
        unsigned long window = x.WaitForWindow("Votescape", 30s);
        support::ScreenRect rect;
        if (!window || !x.Rect(window, &rect))
            return 0;
        support::ScreenRect screen = x.Screen();
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(rect.width, screen.width);
        EXPECT_EQ(rect.height, screen.height);
        return window;
    }

    bool Do(const std::string& arguments) { return support::Xdotool(display.Name(), arguments); }

    support::CVirtualDisplay display{{"1024x768x24", true}};
    support::XClient x{display.Name()};
    support::CTempFolder appData{"e2e"};
};

TEST_F(Saver, FullScreenClosesOnAKeyAClickOrAMoveButNotOnAJitter)
{
    struct Case
    {
        const char* name;
        std::function<bool(Saver&)> input;
    };
    const std::vector<Case> cases = {
        {"a key", [](Saver& s) { return s.Do("key a"); }},
        {"a click", [](Saver& s) { return s.Do("click 1"); }},
        {"a move of 40 pixels", [](Saver& s) { return s.Do("mousemove_relative --sync 40 0"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Do("mousemove --sync 500 400"));
        auto saver = Start({"/s"}, Environment());
        ASSERT_NE(WaitForFullScreen(), 0u) << saver->Stderr();
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kSetUpDone, 60s)) << support::ReadFile(LogPath());

        // A pointer that shakes by a pixel is not a person moving the mouse.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(Do("mousemove_relative --sync 1 0") && Do("mousemove_relative --sync -- -1 0"));
        std::this_thread::sleep_for(700ms);
        ASSERT_TRUE(saver->Running()) << "closed on a one-pixel jitter";

        ASSERT_TRUE(c.input(*this));
        EXPECT_EQ(saver->Wait(10s), 0) << saver->Stderr();
    }
}

// A window someone else made (the test here, XScreenSaver or a settings program in life) is
// drawn into at its size, gets no reaction to input, and is still there after the saver.
TEST_F(Saver, DrawsIntoABorrowedWindowAndLeavesItAlive)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<std::string>(unsigned long)> arguments;
        bool viaEnvironment;
    };
    const std::vector<Case> cases = {
        {"-window-id, hexadecimal", [](unsigned long id) { return std::vector<std::string>{"-window-id", Hex(id)}; }, false},
        {"--window-id, decimal", [](unsigned long id) { return std::vector<std::string>{"--window-id", std::to_string(id)}; }, false},
        {"/p, the preview", [](unsigned long id) { return std::vector<std::string>{"/p", std::to_string(id)}; }, false},
        {"-root with XSCREENSAVER_WINDOW", [](unsigned long) { return std::vector<std::string>{"-root"}; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        unsigned long window = x.CreateWindow(support::ScreenRect{40, 40, 320, 240});
        ASSERT_NE(window, 0u);
        auto environment = Environment();
        if (c.viaEnvironment)
            environment["XSCREENSAVER_WINDOW"] = Hex(window);
        auto saver = Start(c.arguments(window), environment);
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 60s)) << support::ReadFile(LogPath()) << saver->Stderr();

        // The map at the window's size: something bright is drawn into the black window.
        double brightness = 0;
        for (int i = 0; i < 100 && brightness <= 0.01; ++i)
        {
            std::this_thread::sleep_for(100ms);
            brightness = x.MeanBrightness(window);
        }
        EXPECT_GT(brightness, 0.01) << "nothing drawn into the window";
        if (c.viaEnvironment)
        {
            std::string shot = support::ScreenshotPath("borrowed-window");
            if (support::Screenshot(display.Name(), shot))
                std::cout << "Screenshot of the borrowed window: " << shot << std::endl;
        }

        // Input belongs to the window's owner.
        ASSERT_TRUE(Do("mousemove --sync 200 160 click 1 key a mousemove_relative --sync 60 60"));
        std::this_thread::sleep_for(700ms);
        EXPECT_TRUE(saver->Running()) << "a borrowed window closed on input";

        EXPECT_EQ(saver->Stop(SIGTERM, 5s), support::DiedOf(SIGTERM)) << saver->Stderr();
        EXPECT_TRUE(x.Exists(window)) << "the saver destroyed a window it did not own";
        EXPECT_TRUE(x.Viewable(window));
        x.DestroyWindow(window);
    }
}

TEST_F(Saver, BorrowingAWindowThatDoesNotExistFails)
{
    auto saver = Start({"-window-id", "0x7ffffff"}, Environment());
    EXPECT_EQ(saver->Wait(20s), 1);
    EXPECT_NE(saver->Stderr().find("0x7ffffff"), std::string::npos) << saver->Stderr();
}

// XScreenSaver stops a display mode with SIGTERM and complains after a while: the saver tears
// down, then dies by the signal, within half a second whatever it was doing, and says
// nothing. The half second is the saver's own account (a loaded machine stretches the time
// seen from here, which is printed; the limit here is only a watchdog).
TEST_F(Saver, StopsPromptlyOnSigtermWhateverItIsDoing)
{
    // A data server that takes the request and never answers.
    support::CTestHttpServer silent([](support::CTestHttpServer::CConnection& connection, const std::string&) {
        connection.WaitForClose(30);
    });
    struct Case
    {
        const char* name;
        std::string dataServer;
        const char* waitFor; // the log line that shows the moment has come
    };
    const std::vector<Case> cases = {
        {"during start-up", "127.0.0.1:9", "Votescape::Created Root"},
        {"during a download", "127.0.0.1:" + std::to_string(silent.Port()), "Requesting Votescape.xml from "},
        {"while the show runs", "127.0.0.1:9", kStatesComplete},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto saver = Start({"-window"}, Environment(c.dataServer));
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), c.waitFor, 60s)) << support::ReadFile(LogPath());
        std::chrono::milliseconds took{};
        EXPECT_EQ(saver->Stop(SIGTERM, 10s, &took), support::DiedOf(SIGTERM)) << saver->Stderr();
        EXPECT_EQ(saver->Stderr(), "");
        long own = ReportedStopMs();
        EXPECT_GE(own, 0) << "no stop report";
        EXPECT_LE(own, 500);
        std::cout << "SIGTERM " << c.name << ": ended " << own << " ms after the saver heard of it, "
                  << took.count() << " ms seen from here" << std::endl;
        EXPECT_EQ(x.WaitForWindow("Votescape", 0ms), 0u) << "the window outlived the process";
    }
    EXPECT_GE(silent.Requests().size(), 1u) << "the download never reached the silent server";
}

// XScreenSaver sends SIGTERM and takes its window away at once, perhaps in the middle of
// set-up: X errors about the vanished window and the engine's complaint that its window is not
// valid are expected then, and a stop prints nothing. (The engine's own error handler, left
// behind by that complaint, used to crash the saver once the engine was unloaded.)
TEST_F(Saver, StopsSilentlyWhenTheBorrowedWindowGoesWithTheStop)
{
    struct Case
    {
        const char* name;
        const char* waitFor;
    };
    const Case cases[] = {
        {"during start-up", "Votescape::Created Root"},
        {"during start-up, later", "Votescape::Created Render System"},
    };
    for (const Case& c : cases)
    {
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            unsigned long window = x.CreateWindow(support::ScreenRect{0, 0, 640, 480});
            ASSERT_NE(window, 0u);
            auto saver = Start({"-window-id", Hex(window)}, Environment());
            ASSERT_TRUE(support::WaitForLogLine(LogPath(), c.waitFor, 60s)) << support::ReadFile(LogPath());
            kill(saver->Pid(), SIGTERM);
            x.DestroyWindow(window);
            EXPECT_EQ(saver->Wait(10s), support::DiedOf(SIGTERM)) << saver->Stderr();
            EXPECT_EQ(saver->Stderr(), "");
            // The saver's own account; the wait above is a watchdog.
            EXPECT_GE(ReportedStopMs(), 0) << "no stop report";
            EXPECT_LE(ReportedStopMs(), 500);
        }
    }
}

// The same while the show runs, as the settings program does it when its user picks another
// display mode or closes the dialog: the preview window goes together with the stop, after
// frames have been drawn into it. Every stop ends by SIGTERM, however often it is done: a
// crash in the engine's teardown (its GL render system, with the window gone) was seen about
// once in 40 to 50 such stops, so the loop runs for about 40 s (some 40 stops when idle).
TEST_F(Saver, StopsBySigtermEveryTimeTheBorrowedWindowGoesWithTheStopDuringTheShow)
{
    const auto budget = 40s;
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    while (rounds < 3 || std::chrono::steady_clock::now() - start < budget)
    {
        SCOPED_TRACE("round " + std::to_string(rounds));
        unsigned long window = x.CreateWindow(support::ScreenRect{0, 0, 320, 240});
        ASSERT_NE(window, 0u);
        auto saver = Start({"-window-id", Hex(window)}, Environment());
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 60s)) << support::ReadFile(LogPath());
        // The map drawn: the engine's shaders are in use when the window goes.
        for (int i = 0; i < 50 && x.MeanBrightness(window) <= 0.01; ++i)
            std::this_thread::sleep_for(50ms);
        kill(saver->Pid(), SIGTERM);
        x.DestroyWindow(window);
        int status = saver->Wait(10s);
        ++rounds;
        ASSERT_EQ(status, support::DiedOf(SIGTERM)) << "stop " << rounds << "\n" << saver->Stderr();
        ASSERT_EQ(saver->Stderr(), "");
        // The saver's own account; the wait above is a watchdog.
        ASSERT_GE(ReportedStopMs(), 0) << "stop " << rounds << ": no stop report";
        ASSERT_LE(ReportedStopMs(), 500) << "stop " << rounds;
    }
    std::cout << rounds << " stops, each by SIGTERM" << std::endl;
}

// -fps: the frame rate in the top right corner; without it the corner shows the map only.
TEST_F(Saver, ShowsTheFrameRateInACornerWhenAsked)
{
    double whiteWith = 0, whiteWithout = 0;
    for (bool fps : {true, false})
    {
        SCOPED_TRACE(fps ? "-fps" : "no -fps");
        std::vector<std::string> arguments = {"-fullscreen"};
        if (fps)
            arguments.push_back("-fps");
        auto saver = Start(arguments, Environment());
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 60s)) << support::ReadFile(LogPath());
        std::string shot = support::ScreenshotPath(fps ? "frame-rate" : "frame-rate-off");
        support::ScreenRect screen = x.Screen();
        // The share of near-white pixels in the corner. The figure changes once a second and on
        // a busy machine may be a single digit at first: look a few times, keep the brightest.
        double& white = fps ? whiteWith : whiteWithout;
        for (int look = 0; look < (fps ? 5 : 1) && white <= 0.01; ++look)
        {
            std::this_thread::sleep_for(1500ms);
            ASSERT_TRUE(support::Screenshot(display.Name(), shot));
            std::string corner = support::RunAndCapture(
                "convert '" + shot + "' -crop 160x60+" + std::to_string(screen.width - 160) +
                "+0 -colorspace Gray -threshold 85% -format '%[fx:mean]' info: 2>/dev/null");
            white = std::max(white, std::atof(corner.c_str()));
        }
        if (fps)
            std::cout << "Screenshot with the frame rate: " << shot << std::endl;
        EXPECT_EQ(saver->Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
    }
    EXPECT_GT(whiteWith, 0.01);
    EXPECT_GT(whiteWith, whiteWithout * 3);
}

// Without a map (the render system does not exist) there is nothing to draw: the saver waits
// for its timer and input and must not busy-loop.
TEST_F(Saver, DoesNotSpinWithoutAMap)
{
    auto environment = Environment();
    environment["VOTESCAPE_RENDER_SYSTEM"] = "No Such Rendering Subsystem";
    auto saver = Start({"-window"}, environment);
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "Failed to create IMap instance", 60s)) << support::ReadFile(LogPath());
    long before = CpuTicks(saver->Pid());
    std::this_thread::sleep_for(2s);
    long after = CpuTicks(saver->Pid());
    ASSERT_GE(before, 0);
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // A busy loop would use all of the two seconds; an idle 16 ms timer uses next to nothing.
    EXPECT_LT(after - before, ticksPerSecond / 2) << "processor ticks in 2 s: " << (after - before);
    EXPECT_EQ(saver->Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

// cmake --install lays out what XScreenSaver looks for, and the installed saver finds its
// media from there.
TEST_F(Saver, InstalledSaverRunsWithItsMedia)
{
    support::CTempFolder prefix{"e2e"};
    std::string output = support::RunAndCapture("'" VOTESCAPE_CMAKE_COMMAND "' --install '" VOTESCAPE_BUILD_DIR
                                                "' --prefix '" + prefix.Path() + "' 2>&1");
    std::string executable = prefix.Path() + "/libexec/xscreensaver/votescape";
    for (const std::string& path :
         {executable, prefix.Path() + "/share/xscreensaver/config/votescape.xml", prefix.Path() + "/share/man/man6/votescape.6.gz",
          prefix.Path() + "/share/votescape/media/config/resources.cfg",
          prefix.Path() + "/share/votescape/media/data/VotescapePoint.xml"})
        EXPECT_TRUE(std::filesystem::exists(path)) << path << "\n" << output;
    std::string settings = support::ReadFile(prefix.Path() + "/share/xscreensaver/config/votescape.xml");
    EXPECT_NE(settings.find("<command arg=\"-root\"/>"), std::string::npos);
    EXPECT_NE(settings.find("arg-set=\"-fps\""), std::string::npos);
    EXPECT_NE(settings.find("gl=\"yes\""), std::string::npos);
    for (const char* entry : {"<xscreensaver-updater />", "arg=\"-delay %\"", "_label=\"Frame rate\"",
                              "default=\"16000\"", "convert=\"invert\"", "arg=\"-server %\"", "arg=\"-refresh %\""})
        EXPECT_NE(settings.find(entry), std::string::npos) << entry;

    EXPECT_NE(support::RunAndCapture("'" + executable + "' --version").find("votescape " VOTESCAPE_VERSION "\n"), std::string::npos);

    // Run from there, as XScreenSaver would; nothing points it at the build tree.
    auto environment = Environment();
    environment["VOTESCAPE_MEDIA_DIR"] = "";
    support::CChildProcess saver(support::SaverCommand({"-window"}, executable), environment);
    ASSERT_GT(saver.Pid(), 0);
    EXPECT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 60s)) << support::ReadFile(LogPath());
    std::string resources = support::ReadFile(support::AppDataDir(appData.Path()) + "/resources.cfg");
    EXPECT_NE(resources.find(prefix.Path() + "/share/votescape/media"), std::string::npos) << resources;
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
