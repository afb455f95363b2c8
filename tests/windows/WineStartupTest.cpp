// The saver's start-up under Wine when something is wrong: no media, an engine that cannot
// start, an OpenGL too old for the engine, in full screen (a box above the saver) and in the
// preview (the log alone); a damaged local document, which is mended; and input that comes
// before the saver's window exists.
#include "WineHarness.h"

#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/Wait.h"

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace support
{
namespace
{

// An error during start-up, in full screen and in the preview: the saver's folder without
// its media, a render system the engine does not have, and an OpenGL older than the engine's
// 1.5 (what Windows' own driver offers in many virtual machines).
struct StartupError
{
    const char* name;
    std::map<std::string, std::string> environment;
    const char* leftOut; // of the saver's folder, run from a copy in C:\Votescape; null: none
    const char* boxSays; // in the box's text
    const char* logSays; // in the log
};

const char kCopy[] = "C:\\Votescape";

const StartupError kStartupErrors[] = {
    {"media missing", {}, "media", "the media folder C:\\Votescape\\media is missing",
     "Votescape::Seeding the media folder C:\\Votescape\\media is missing"},
    {"engine failure", {{"VOTESCAPE_RENDER_SYSTEM", "Direct3D9 Rendering Subsystem"}}, nullptr,
     "the engine cannot draw with \"Direct3D9 Rendering Subsystem\"", "CMap - Votescape could not start the map"},
    {"old OpenGL", {{"MESA_GL_VERSION_OVERRIDE", "1.1"}}, nullptr, "Votescape needs OpenGL 1.5 or later",
     "OpenGL 1.5 is not supported"},
};

// A first run, from the saver's folder or from a copy without what the case leaves out; the
// saver's Windows path.
std::string PrepareStartupError(const StartupError& error, std::unique_ptr<CSaverCopy>& copy)
{
    ForgetApplicationData(RootRoaming());
    if (!error.leftOut)
        return "Z:" + support::ReplaceAll(WindowsFolder(), "/", "\\") + "\\votescape.scr";
    copy = std::make_unique<CSaverCopy>(kCopy, error.leftOut);
    return std::string(kCopy) + "\\votescape.scr";
}

// Full screen: the box is above the saver window (owned by it) and says what is wrong in the
// user's words, with no source path; a key, which the box would not take, ends the saver.
TEST_F(WineSaver, FullScreenErrorBoxIsAboveTheSaverAndAKeyEndsIt)
{
    for (const StartupError& error : kStartupErrors)
    {
        SCOPED_TRACE(error.name);
        std::unique_ptr<CSaverCopy> copy;
        std::string scr = PrepareStartupError(error, copy);
        support::CChildProcess saver({kWine, scr, "/s"}, EnvironmentWith(error.environment));
        CSaverProbe probe("box 150");
        ASSERT_TRUE(probe.WaitFor("foreground:", 170s)) << probe.Output() << saver.Stderr();
        std::string output = probe.Output();
        Shot("wine-error-box-" + support::ReplaceAll(error.name, " ", "-"));
        EXPECT_NE(output.find("title: Votescape\n"), std::string::npos) << output;
        EXPECT_NE(output.find(error.boxSays), std::string::npos) << output;
        EXPECT_EQ(output.find(".cpp"), std::string::npos) << output;
        EXPECT_NE(output.find("owner: WindowsScreenSaverClass\n"), std::string::npos) << output;
        EXPECT_NE(output.find("topmost: yes\n"), std::string::npos) << output;
        EXPECT_NE(output.find("covered: yes\n"), std::string::npos) << output; // not the desktop
        EXPECT_EQ(output.find("/Quillmere"), std::string::npos) << output;     // Windows' separators

        auto pressed = std::chrono::steady_clock::now();
        support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key q 2>&1");
        EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
        std::printf("%s: the saver ended %lld ms after the key\n", error.name, (long long)took.count());
        EXPECT_LT(took.count(), 10000); // 1 s asked; a loaded machine gets slack
        std::string log = RootRoaming() + "/Quillmere/Votescape/Votescape.log";
        EXPECT_GE(support::FindLine(support::LogLines(log), error.logSays), 0) << support::ReadFile(log);
    }
}

// A local document the saver cannot read is moved aside (nothing lost), the shipped one put
// in its place, and the map drawn without a box; the log says what was done, in Windows'
// separators.
TEST_F(WineSaver, ADamagedLocalDocumentIsMovedAsideAndTheMapDrawn)
{
    const std::string appData = RootRoaming() + "/Quillmere/Votescape";
    ForgetApplicationData(RootRoaming());
    const std::string shipped = support::ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    std::string damaged = shipped;
    damaged.insert(damaged.find('\n', damaged.find('\n') + 1) + 1, "<\n");
    std::filesystem::create_directories(appData);
    support::WriteFile(appData + "/Votescape.xml", damaged);

    support::CChildProcess saver({kWine, Scr(), "/s"}, EnvironmentWith({}));
    ASSERT_TRUE(support::WaitUntilDrawn(appData + "/Votescape.log", 180s))
        << support::ReadFile(appData + "/Votescape.log") << saver.Stderr();
    EXPECT_EQ(support::ReadFile(appData + "/Votescape.xml"), shipped);
    EXPECT_EQ(support::ReadFile(appData + "/Votescape.xml.damaged"), damaged);
    std::vector<std::string> lines = support::LogLines(appData + "/Votescape.log");
    EXPECT_GE(support::FindLine(lines, "\\Quillmere\\Votescape\\Votescape.xml cannot be read: moved to "), 0)
        << support::ReadFile(appData + "/Votescape.log");
    EXPECT_GE(support::FindLine(lines, "\\Quillmere\\Votescape\\Votescape.xml.damaged, and the copy this version ships"), 0);
    EXPECT_EQ(support::FindLine(lines, "An exception has occured"), -1);
    std::string shot = ShotWhenColoured("wine-damaged-document", 2000, -1, 30s);
    EXPECT_GT(CountColours(shot).red, 2000) << shot;
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
}

// A switch the saver does not take is explained in a box, with the switches it takes; the
// process then ends with status 1.
TEST_F(WineSaver, AnUnknownSwitchIsExplainedInABox)
{
    support::CChildProcess saver({kWine, Scr(), "/x"}, g_world->Environment());
    CSaverProbe probe("box 150");
    ASSERT_TRUE(probe.WaitFor("foreground:", 170s)) << probe.Output() << saver.Stderr();
    std::string output = probe.Output();
    EXPECT_NE(output.find("unknown option \"/x\""), std::string::npos) << output;
    EXPECT_NE(output.find("/p HWND"), std::string::npos) << output;
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key Return 2>&1");
    EXPECT_EQ(saver.Wait(20s), 1) << saver.Stderr();
}

// The preview shows no box: the log has the error.
TEST_F(WineSaver, PreviewErrorIsLoggedWithoutABox)
{
    for (const StartupError& error : kStartupErrors)
    {
        SCOPED_TRACE(error.name);
        std::unique_ptr<CSaverCopy> copy;
        std::string windowsScr = PrepareStartupError(error, copy);
        std::string extra;
        for (const auto& [name, value] : error.environment)
            extra += name + "=" + Quote(value) + " ";
        CSaverProbe probe("preview " + Quote(windowsScr) + " 15", extra);
        ASSERT_TRUE(probe.WaitFor("exit ", 200s)) << probe.Output();
        std::string output = probe.Output();
        EXPECT_EQ(output.find("box:"), std::string::npos) << output;
        EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
        std::string log = RootRoaming() + "/Quillmere/Votescape/Votescape.log";
        EXPECT_GE(support::FindLine(support::LogLines(log), error.logSays), 0) << support::ReadFile(log);
    }
}

// A move while the saver is starting, before its window is there, ends it once it can.
TEST_F(WineSaver, AMoveBeforeTheWindowExistsEndsTheSaver)
{
    ForgetApplicationData(RootRoaming());
    const std::string appData = RootRoaming() + "/Quillmere/Votescape";
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool mousemove 512 384 2>&1");
    support::CChildProcess saver({kWine, Scr(), "/s"}, EnvironmentWith({}));
    // Seeding is the first thing the saver does, long before its window.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(appData + "/ogre.cfg"); }, 120s, 50ms))
        << saver.Stderr();
    EXPECT_FALSE(support::WaitForLogLine(appData + "/Votescape.log", "Votescape::Created Window", 0ms));
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool mousemove 700 600 2>&1");
    auto moved = std::chrono::steady_clock::now();
    EXPECT_EQ(saver.Wait(120s), 0) << saver.Stderr();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - moved);
    std::printf("the saver ended %lld ms after the move\n", (long long)took.count());
}

} // namespace
} // namespace support
