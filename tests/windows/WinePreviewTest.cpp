// The saver's preview in a window another process owns (the probe's), as the Control Panel
// shows it.
#include "WineHarness.h"

#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/Wait.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace std::chrono_literals;

namespace support
{
namespace
{

// What a preview in a window of the probe left: the probe's output, a screenshot, and the
// picture in the X window that Wine draws the child's OpenGL into (empty when none was found).
struct PreviewRun
{
    std::string output;
    std::string screen;
    std::string drawable;
    std::string windows; // the X window tree then, for the messages
};

// Wine 8 draws OpenGL in a child window into an X window of its own kept off screen (a child of
// a 1x1 window at -1,-1, redirected by Composite) and on each SwapBuffers copies it into the
// X drawable of the window's device context. For a child of another process's window that
// drawable is None: GDI drawing goes nowhere and the copy fails with BadDrawable, which Wine
// ignores, so the screen keeps the host's white. So it goes with the child's styles, a virtual
// desktop (explorer /desktop=), without Composite (Wine then draws into a GLX pixmap, copied the
// same way) and with ClientSideGraphics=N; nor can the Windows API read the pixels (BitBlt from
// the child's DC fails, PrintWindow writes nothing: the saver paints only through OpenGL). The
// off-screen window still holds every frame: it is the one of the child's size at 0,0 in its
// parent (the host sits at 40,40). Returns the picture of the most coloured one.
std::string ShotOfPreviewDrawable(const std::string& windows, const std::string& size)
{
    std::string best;
    long bestCount = -1;
    std::istringstream lines(windows);
    std::string line;
    for (int n = 0; std::getline(lines, line);)
    {
        if (line.find("  " + size + "+0+0  ") == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        std::string path =
            std::string(VOTESCAPE_SCREENSHOT_DIR) + "/wine-preview-drawable-" + std::to_string(n++) + ".png";
        support::RunAndCapture("import -display " + g_world->display.Name() + " -window " + Quote(id) + " " +
                               Quote(path) + " 2>/dev/null");
        SColours colours = CountColours(path);
        if (std::filesystem::exists(path) && colours.red + colours.blue > bestCount)
        {
            best = path;
            bestCount = colours.red + colours.blue;
        }
    }
    return best;
}

PreviewRun RunPreview()
{
    PreviewRun run;
    // The saver writes its log afresh; an older one must not answer for it.
    if (!g_world->AppData().empty())
        std::filesystem::remove(g_world->LogPath());
    std::string windowsScr = "Z:" + support::ReplaceAll(VOTESCAPE_WINDOWS_BUILD "/Votescape/votescape.scr", "/", "\\");
    CSaverProbe probe("preview " + Quote(windowsScr) + " 20");
    EXPECT_TRUE(probe.WaitFor("child:", 150s)) << probe.Output();
    EXPECT_TRUE(support::WaitUntilDrawn(g_world->LogPath(), 60s)) << support::ReadFile(g_world->LogPath());
    // The first frames after the states are drawn may still be on their way to the drawable.
    WaitUntil(
        [&] {
            run.windows = support::RunAndCapture("xwininfo -display " + g_world->display.Name() + " -root -tree 2>&1");
            run.drawable = ShotOfPreviewDrawable(run.windows, "320x240");
            if (run.drawable.empty())
                return false;
            SColours drawn = CountColours(run.drawable);
            return drawn.red + drawn.blue > 500;
        },
        15s, 500ms);
    run.screen = Shot("wine-preview");
    EXPECT_TRUE(probe.WaitFor("exit ", 60s)) << probe.Output();
    run.output = probe.Output();
    return run;
}

TEST_F(WineSaver, PreviewRunsInTheWindowItIsGivenAndEndsWithIt)
{
    PreviewRun run = RunPreview();
    const std::string& output = run.output;
    EXPECT_NE(output.find("child: WindowsScreenSaverClass 320x240"), std::string::npos) << output;
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
    // A visible child that clips its siblings and children, as a window with a pixel format
    // must: WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    size_t style = output.find("child style: ");
    ASSERT_NE(style, std::string::npos) << output;
    unsigned long bits = std::strtoul(output.c_str() + style + 13, nullptr, 16);
    EXPECT_EQ(bits & 0x56000000ul, 0x56000000ul) << output;

    std::vector<std::string> lines = support::LogLines(g_world->LogPath());
    ExpectStartedAndLoaded(lines);
    EXPECT_GE(support::FindLine(lines, "\"Sub Render Window\", 320x240"), 0);

    // The map in the child's drawable at the host's size (see ShotOfPreviewDrawable), and
    // nothing of it on the screen outside the host's 320x240 at 40,40.
    ASSERT_FALSE(run.drawable.empty()) << run.windows;
    SColours drawn = CountColours(run.drawable);
    EXPECT_GT(drawn.red + drawn.blue, 500) << run.drawable;
    SColours outside = CountColours(run.screen, "600x300+400+420");
    EXPECT_EQ(outside.red + outside.blue, 0) << run.screen;
}

} // namespace
} // namespace support
