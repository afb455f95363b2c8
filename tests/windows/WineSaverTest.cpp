// The native Windows saver (votescape.scr from scripts/windows.sh) under Wine on a private
// Xvfb, in a fresh Wine prefix made here: full screen with the poll document from a server
// on this machine, the configuration dialog, and the preview in a window someone else owns.
// Read through its log in the prefix's application-data folder, screenshots, and a small
// Windows program (saver_probe.exe) that looks at its windows from inside Wine.
#include "tests/support/Files.h"
#include "tests/support/HttpServer.h"
#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestCa.h"
#include "tests/support/VirtualDisplay.h"
#include "votescape/version.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace
{

const char kWine[] = "/usr/lib/wine/wine64";
const char kWineServer[] = "/usr/lib/wine/wineserver";
const int kStates = 51;

const char* const kSetupLines[] = {
    "Votescape::Created Root",          "Votescape::Created Resources",   "Votescape::Created Render System",
    "Votescape::Created Window",        "Votescape::Created Scene Manager", "Votescape::Initialized Resources",
    "Votescape::Created Camera",        "Votescape::Created ViewPort",    "Votescape::Created Overlay",
    "Votescape::Created Lights",
};

std::string Folder()
{
    return VOTESCAPE_WINDOWS_BUILD "/Votescape";
}

std::string Quote(const std::string& text)
{
    return "'" + support::ReplaceAll(text, "'", "'\\''") + "'";
}

// One prefix and one X server for the whole program: making a prefix takes Wine most of a
// minute. The wine server is kept running between the tests.
class WineWorld : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        ASSERT_FALSE(prefix.Path().empty());
        server = support::RefusingPort(); // until a test starts its own
        std::string env = Shell();
        // The registry reaches the disk when the wine server ends.
        support::RunAndCapture(env + kWine + " wineboot --init >/dev/null 2>&1; " + env + kWineServer + " -w");
        ready = std::filesystem::exists(prefix.Path() + "/system.reg");
        support::RunAndCapture(env + kWineServer + " -p >/dev/null 2>&1 &");
    }
    void TearDown() override
    {
        support::RunAndCapture(Shell() + kWineServer + " -k >/dev/null 2>&1");
    }

    std::map<std::string, std::string> Environment() const
    {
        return {{"DISPLAY", display.Name()},
                {"WINEPREFIX", prefix.Path()},
                {"WINEDEBUG", "-all"},
                {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                {"VOTESCAPE_NO_DIALOGS", "1"},
                {"VOTESCAPE_DATA_SERVER", "127.0.0.1:" + std::to_string(server)}};
    }
    std::string Shell() const
    {
        std::string line;
        for (const auto& [name, value] : Environment())
            line += name + "=" + Quote(value) + " ";
        return line;
    }

    // The saver's folder in the prefix's application-data folder (the user's Roaming).
    std::string AppData() const
    {
        std::error_code ignored;
        for (const auto& user : std::filesystem::directory_iterator(prefix.Path() + "/drive_c/users", ignored))
        {
            std::string folder = user.path().string() + "/AppData/Roaming/Quillmere/Votescape";
            if (std::filesystem::exists(folder))
                return folder;
        }
        return std::string();
    }
    std::string LogPath() const { return AppData() + "/Votescape.log"; }

    support::CVirtualDisplay display{support::SDisplayOptions{"1024x768x24", true}};
    support::CTempFolder prefix{"wine"};
    unsigned short server = 0;
    bool ready = false;
};
WineWorld* g_world = static_cast<WineWorld*>(::testing::AddGlobalTestEnvironment(new WineWorld));

// Pixels of the screenshot inside the rectangle that are clearly red and clearly blue.
struct Colours
{
    long red = 0;
    long blue = 0;
};
Colours CountColours(const std::string& shot, const std::string& crop = std::string())
{
    std::string bytes = support::RunAndCapture("convert " + Quote(shot) + (crop.empty() ? "" : " -crop " + crop) +
                                               " -depth 8 rgb:- 2>/dev/null");
    Colours colours;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    {
        int r = (unsigned char)bytes[i], g = (unsigned char)bytes[i + 1], b = (unsigned char)bytes[i + 2];
        if (r > 80 && r > 2 * g && r > 2 * b)
            ++colours.red;
        else if (b > 80 && b > 2 * r && b > 2 * g)
            ++colours.blue;
    }
    return colours;
}

std::string Shot(const std::string& name)
{
    std::filesystem::create_directories(VOTESCAPE_SCREENSHOT_DIR);
    std::string path = std::string(VOTESCAPE_SCREENSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(support::Screenshot(g_world->display.Name(), path)) << path;
    std::printf("screenshot: %s\n", path.c_str());
    return path;
}

void ExpectStartedAndLoaded(const std::vector<std::string>& lines)
{
    int at = -1;
    for (const char* line : kSetupLines)
    {
        int found = support::FindLine(lines, line, at + 1);
        EXPECT_GT(found, at) << line;
        at = found >= 0 ? found : at;
    }
    EXPECT_EQ(support::CountLines(lines, " is ready"), kStates);
    EXPECT_EQ(support::CountLines(lines, "OnMessage : STATES_COMPLETE"), 1);
    EXPECT_EQ(support::FindLine(lines, "An exception has occured"), -1);
}

// A command of the probe run on a thread of its own, its output in a file.
class Probe
{
public:
    explicit Probe(const std::string& arguments, const std::string& extraEnvironment = std::string())
    {
        m_output = g_world->prefix.File("probe-output.txt");
        std::filesystem::remove(m_output);
        std::string command = g_world->Shell() + extraEnvironment + " " + kWine + " " +
                              Quote(VOTESCAPE_WINDOWS_BUILD "/saver_probe.exe") + " " + arguments + " > " +
                              Quote(m_output) + " 2>&1";
        m_thread = std::thread([command] { support::RunAndCapture(command); });
    }
    ~Probe() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool WaitFor(const std::string& text, std::chrono::seconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (Output().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Wine's console writes CR LF.
    std::string Output() const { return support::ReplaceAll(support::ReadFile(m_output), "\r\n", "\n"); }

private:
    std::string m_output;
    std::thread m_thread;
};

class WineSaver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_world->ready) << "no Wine prefix";
        ASSERT_TRUE(std::filesystem::exists(Folder() + "/votescape.scr")) << "run scripts/windows.sh first";
    }
    std::string Scr() const { return Folder() + "/votescape.scr"; }
};

// The folder a Windows user gets: the saver with every DLL it loads, the media, the README,
// the example of its registry settings and the licences of what it holds; its texts in
// Notepad's line ends.
TEST(WindowsFolder, HoldsTheSaverItsLibrariesMediaAndLicences)
{
    for (const char* file : {"votescape.scr", "OgreMain.dll", "OgreOverlay.dll", "RenderSystem_GL.dll",
                             "Codec_STBI.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
                             "README.txt", "Votescape-settings.reg", "media/config/plugins.cfg",
                             "media/data/Votescape.xml", "media/fonts/DejaVuSans-Bold.ttf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(Folder() + "/" + file)) << file;
    const struct
    {
        const char* file;
        const char* says;
    } licences[] = {
        {"OGRE.txt", "Permission is hereby granted"},
        {"FreeType.txt", "The FreeType Project LICENSE"},
        {"Expat.txt", "Permission is hereby granted"},
        {"MinGW-w64.txt", "mingw-w64"},
        {"GCC-runtime.txt", "libstdc++-6.dll and libgcc_s_seh-1.dll"},
        {"GCC-runtime.txt", "GCC RUNTIME LIBRARY EXCEPTION\r\n\r\nVersion 3.1"},
        {"GCC-runtime.txt", "GNU GENERAL PUBLIC LICENSE\r\n                       Version 3"},
        {"DejaVu-fonts.txt", "Bitstream Vera"},
        {"Votescape.txt", "Census"},
    };
    for (const auto& licence : licences)
    {
        std::string text = support::ReadFile(Folder() + "/Licenses/" + licence.file);
        EXPECT_NE(text.find(licence.says), std::string::npos) << licence.file << ": " << licence.says;
    }
    std::string readme = support::ReadFile(Folder() + "/README.txt");
    for (const char* says : {"Licenses", "GCC Runtime Library Exception", "Votescape-settings.reg",
                             "HKEY_CURRENT_USER\\Software\\Quillmere\\Votescape", "DataServer", "FrameInterval",
                             "ShowFrameRate"})
        EXPECT_NE(readme.find(says), std::string::npos) << "README.txt: " << says;

    // Every line of every text ends in CR LF.
    int texts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder()))
    {
        std::string extension = entry.path().extension().string();
        if (extension != ".txt" && extension != ".reg")
            continue;
        ++texts;
        std::string text = support::ReadFile(entry.path().string());
        size_t bare = 0;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            bare += (at == 0 || text[at - 1] != '\r') ? 1 : 0;
        EXPECT_FALSE(text.empty()) << entry.path();
        EXPECT_EQ(bare, 0u) << entry.path() << ": lines ending in LF alone";
        EXPECT_EQ(text.back(), '\n') << entry.path();
    }
    EXPECT_GE(texts, 9);
}

// A small download: every module stripped, its debug information in the symbols archive
// beside the zip under the name its .gnu_debuglink gives, and the zip at most 7 MB.
TEST(WindowsFolder, ModulesAreStrippedWithTheirSymbolsBeside)
{
    std::string zip = VOTESCAPE_WINDOWS_BUILD "/Votescape-windows.zip";
    ASSERT_TRUE(std::filesystem::exists(zip));
    EXPECT_LE(std::filesystem::file_size(zip), 7000000u);
    std::string symbols =
        support::RunAndCapture("unzip -Z1 " + Quote(VOTESCAPE_WINDOWS_BUILD "/Votescape-windows-symbols.zip"));
    int modules = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    {
        std::string name = entry.path().filename().string();
        std::string extension = entry.path().extension().string();
        if (extension != ".scr" && extension != ".dll")
            continue;
        ++modules;
        std::string sections = support::RunAndCapture("x86_64-w64-mingw32-objdump -h " + Quote(entry.path()));
        EXPECT_EQ(sections.find(".debug_"), std::string::npos) << name << " keeps debug information";
        EXPECT_NE(sections.find(".gnu_debuglink"), std::string::npos) << name;
        std::string link = support::RunAndCapture("x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink=/dev/stdout " +
                                                  Quote(entry.path()) + " /dev/null 2>/dev/null");
        EXPECT_EQ(link.rfind(name + ".debug", 0), 0u) << name << " links to " << link.c_str();
        EXPECT_NE(symbols.find("Votescape/" + name + ".debug\n"), std::string::npos) << name;
    }
    EXPECT_GE(modules, 8);
}

TEST_F(WineSaver, FullScreenDrawsTheMapFromTheLocalServerAndEndsOnAKey)
{
    std::string document = support::ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    ASSERT_FALSE(document.empty());
    support::CTestHttpServer server(support::CTestHttpServer::Answer(200, document));
    g_world->server = server.Port();

    support::CChildProcess saver({kWine, Scr(), "/s"}, g_world->Environment());
    auto deadline = std::chrono::steady_clock::now() + 180s;
    while (g_world->AppData().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(g_world->AppData().empty()) << "no application-data folder; " << saver.Stderr();
    ASSERT_TRUE(support::WaitForLogLine(g_world->LogPath(), "OnMessage : STATES_COMPLETE", 180s))
        << support::ReadFile(g_world->LogPath()) << saver.Stderr();
    for (const char* file : {"plugins.cfg", "ogre.cfg", "resources.cfg", "Votescape.xml", "VotescapePoint.xml"})
        EXPECT_TRUE(std::filesystem::exists(g_world->AppData() + "/" + file)) << file;

    std::vector<std::string> lines = support::LogLines(g_world->LogPath());
    ExpectStartedAndLoaded(lines);
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1"), 0);
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_GE(support::FindLine(lines, "GL Renderer Started"), 0); // the engine's own line: WGL on Wine
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /Votescape.xml HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("User-Agent: Votescape\r\n"), std::string::npos) << requests[0];

    std::this_thread::sleep_for(4s);
    std::string shot = Shot("wine-fullscreen");
    // The intro looks closely at one state: blue may be only the Harris part of the tally.
    Colours colours = CountColours(shot);
    EXPECT_GT(colours.red, 2000) << shot;
    EXPECT_GT(colours.blue, 500) << shot;
    ASSERT_TRUE(saver.Running()) << saver.Stderr();

    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
    g_world->server = support::RefusingPort();
}

TEST_F(WineSaver, ConfigureShowsTheDialogAndOkClosesIt)
{
    support::CChildProcess saver({kWine, Scr(), "/c"}, g_world->Environment());
    Probe probe("dialog 'Statepulse (Press F1 for help)' 120", "SAVER_PROBE_PAUSE_MS=3000");
    ASSERT_TRUE(probe.WaitFor("title:", 150s)) << probe.Output() << saver.Stderr();
    ASSERT_TRUE(probe.WaitFor("control", 10s)) << probe.Output();
    std::this_thread::sleep_for(1s);
    Shot("wine-configure");
    probe.Join();

    std::string output = probe.Output();
    EXPECT_NE(output.find("title: Statepulse (Press F1 for help)\n"), std::string::npos) << output;
    const std::string version = "control 1030 Static: Statepulse Screensaver " +
                                std::to_string(VOTESCAPE_VERSION_MAJOR) + "." + std::to_string(VOTESCAPE_VERSION_MINOR) + "\n";
    EXPECT_NE(output.find(version), std::string::npos) << output;
    EXPECT_NE(output.find("control 1028 Static"), std::string::npos) << output; // the picture
    EXPECT_NE(output.find("control 1 Button: OK\n"), std::string::npos) << output;
    EXPECT_NE(output.find("closed\n"), std::string::npos) << output;
    EXPECT_EQ(saver.Wait(20s), 1) << saver.Stderr(); // the dialog's result, as on Linux
}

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
// drawable is None: the copy fails with BadDrawable, which Wine ignores, and the screen keeps
// the host's white (the disabled test below). The off-screen window still holds every frame:
// it is the one of the child's size at 0,0 in its parent (the host sits at 40,40). Returns the
// picture of the most coloured one.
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
        Colours colours = CountColours(path);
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
    Probe probe("preview " + Quote(windowsScr) + " 20");
    EXPECT_TRUE(probe.WaitFor("child:", 150s)) << probe.Output();
    EXPECT_TRUE(support::WaitForLogLine(g_world->LogPath(), "OnMessage : STATES_COMPLETE", 60s))
        << support::ReadFile(g_world->LogPath());
    std::this_thread::sleep_for(3s);
    run.screen = Shot("wine-preview");
    run.windows = support::RunAndCapture("xwininfo -display " + g_world->display.Name() + " -root -tree 2>&1");
    run.drawable = ShotOfPreviewDrawable(run.windows, "320x240");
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
    Colours drawn = CountColours(run.drawable);
    EXPECT_GT(drawn.red + drawn.blue, 500) << run.drawable;
    Colours outside = CountColours(run.screen, "600x300+400+420");
    EXPECT_EQ(outside.red + outside.blue, 0) << run.screen;
}

// Disabled: Wine 8 does not show on screen what a process draws in a child of another
// process's window. The saver's child gets no X window; its device context has no X drawable
// (None), so GDI drawing goes nowhere (PolyFillRectangle on drawable 0) and the copy of each
// OpenGL frame out of the off-screen window fails (CopyArea to drawable 0, BadDrawable). The
// same with the child's styles, a virtual desktop (explorer /desktop=), without Composite
// (Wine then draws into a GLX pixmap, copied the same way) and with ClientSideGraphics=N.
// Through the Windows API the pixels cannot be read either: BitBlt from the child's DC fails,
// and PrintWindow succeeds but writes nothing (the saver paints only through OpenGL).
TEST_F(WineSaver, DISABLED_PreviewPixelsReachTheScreen)
{
    PreviewRun run = RunPreview();
    // The host window is 320x240 at 40,40: the map is drawn there and nowhere else.
    Colours inside = CountColours(run.screen, "320x240+40+40");
    EXPECT_GT(inside.red + inside.blue, 500) << run.screen;
    Colours outside = CountColours(run.screen, "600x300+400+420");
    EXPECT_EQ(outside.red + outside.blue, 0) << run.screen;
}


// Settings where Windows keeps them: the folder's example imported as a user would, then the
// data server set with reg: with no environment variable the saver downloads the document
// (a date of its own, drawn in the overlay) from the server the registry names.
TEST_F(WineSaver, TheRegistrysDataServerReachesTheDownload)
{
    const std::string key = "HKCU\\Software\\Quillmere\\Votescape";
    const std::string regOutput = g_world->prefix.File("reg-output.txt");
    // Output to a file: a pipe could be held open by a Wine server that reg starts.
    auto reg = [&](const std::string& arguments) {
        support::RunAndCapture(g_world->Shell() + kWine + " reg " + arguments + " > " + Quote(regOutput) + " 2>&1");
        return support::ReplaceAll(support::ReadFile(regOutput), "\r\n", "\n");
    };
    struct KeyRemoved
    {
        std::function<std::string(const std::string&)> reg;
        std::string key;
        ~KeyRemoved() { reg("delete " + Quote(key) + " /f"); }
    } removed{reg, key};

    reg("import " + Quote("Z:" + support::ReplaceAll(Folder() + "/Votescape-settings.reg", "/", "\\")));
    std::string stored = reg("query " + Quote(key));
    EXPECT_NE(stored.find("DataServer    REG_SZ"), std::string::npos) << stored;
    EXPECT_NE(stored.find("FrameInterval    REG_DWORD    0x10\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("ShowFrameRate    REG_DWORD    0x0\n"), std::string::npos) << stored;

    std::string document = support::ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    const std::string date = "October 1, 2031";
    document = std::regex_replace(document, std::regex("date=\"[^\"]*\""), "date=\"" + date + "\"",
                                  std::regex_constants::format_first_only);
    ASSERT_NE(document.find(date), std::string::npos);
    support::CTestHttpServer server(support::CTestHttpServer::Answer(200, document));
    reg("add " + Quote(key) + " /v DataServer /t REG_SZ /d 127.0.0.1:" + std::to_string(server.Port()) + " /f");

    auto environment = g_world->Environment();
    environment["VOTESCAPE_DATA_SERVER"] = ""; // empty: removed, whatever this process has
    environment["VOTESCAPE_LOG_OVERLAY"] = "1";
    if (!g_world->AppData().empty())
        std::filesystem::remove(g_world->LogPath());
    support::CChildProcess saver({kWine, Scr(), "/s"}, environment);
    auto deadline = std::chrono::steady_clock::now() + 180s;
    while (g_world->AppData().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(support::WaitForLogLine(g_world->LogPath(), "OnMessage : STATES_COMPLETE", 180s))
        << support::ReadFile(g_world->LogPath()) << saver.Stderr();
    ASSERT_TRUE(support::WaitForLogLine(g_world->LogPath(), "\"" + date + "\"", 30s)) << support::ReadFile(g_world->LogPath());
    std::vector<std::string> lines = support::LogLines(g_world->LogPath());
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from 127.0.0.1"), 0);
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_EQ(server.Requests().size(), 1u);
    int drawn = support::FindLine(lines, "\"" + date + "\"");
    ASSERT_GE(drawn, 0);
    EXPECT_NE(lines[drawn].find("Overlay element Date:"), std::string::npos) << lines[drawn];

    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
}

// What Windows shows of the file (Properties > Details), read back through the Windows API
// (GetFileVersionInfoW, VerQueryValueW): the project's one version, the maker, a description,
// an icon, and a manifest asking for common controls 6 and declaring DPI awareness.
TEST_F(WineSaver, DescribesItselfToWindows)
{
    Probe probe("describe " + Quote("Z:" + support::ReplaceAll(Scr(), "/", "\\")));
    ASSERT_TRUE(probe.WaitFor("icons:", 120s)) << probe.Output();
    probe.Join();
    const std::string output = probe.Output();
    const std::string quad = VOTESCAPE_VERSION_QUAD;
    for (const std::string& line :
         {"file version: " + quad, "product version: " + quad, std::string("string FileVersion: ") + VOTESCAPE_VERSION,
          std::string("string ProductVersion: ") + VOTESCAPE_VERSION, std::string("string CompanyName: Quillmere"),
          std::string("string ProductName: Votescape"), std::string("string FileDescription: Votescape screen saver"),
          std::string("string OriginalFilename: votescape.scr"), std::string("icons: 1")})
        EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
    for (const char* manifest : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                                 "publicKeyToken=\"6595b64144ccf1df\"", ">true/pm</dpiAware>",
                                 ">PerMonitorV2, PerMonitor</dpiAwareness>",
                                 "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>", // Windows 7
                                 "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) // 10 and 11
        EXPECT_NE(output.find(manifest), std::string::npos) << manifest << "\n" << output;
    EXPECT_NE(output.find("version=\"" + quad + "\""), std::string::npos) << "the manifest's own version\n" << output;
}

// The engine's DLLs, built without a resource script, describe themselves too.
TEST_F(WineSaver, TheEngineDllsDescribeThemselves)
{
    for (const char* dll : {"OgreMain", "OgreOverlay", "RenderSystem_GL", "Codec_STBI"})
    {
        SCOPED_TRACE(dll);
        Probe probe("describe " + Quote("Z:" + support::ReplaceAll(Folder(), "/", "\\") + "\\" + dll + ".dll"));
        ASSERT_TRUE(probe.WaitFor("icons:", 120s)) << probe.Output();
        probe.Join();
        const std::string output = probe.Output();
        for (const std::string& line : {std::string("file version: 1.12.10.0"), std::string("string ProductName: OGRE"),
                                        std::string("string OriginalFilename: ") + dll + ".dll",
                                        std::string("string LegalCopyright: Copyright (c) 2000-2013 Torus Knot "
                                                    "Software Ltd; MIT License")})
            EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
    }
}

// The feed from end to end on Windows: votescape-feed on 538's final 2024 table as of
// 2024-11-04, served over HTTPS with a certificate of a CA the test makes, downloaded by
// WinINet with INTERNET_FLAG_SECURE and drawn: 51 states and the report's tally. The CA is
// trusted inside this test's own Wine prefix only (its local machine Root store, where Wine's
// crypt32 looks besides the host's CA files): nothing outside the prefix trusts it.
// The server certificate names 127.0.0.1 as a DNS name too: Wine 8's SSL policy compares the
// server name with DNS names only, and an address-only certificate fails with error 12038
// (CERT_E_CN_NO_MATCH) although its chain leads to the trusted CA.
TEST_F(WineSaver, TheFeedIsDownloadedOverHttpsWithACaTrustedInThePrefixOnly)
{
    support::CTempFolder authority{"wine-ca"};
    support::CTestCa ca(authority.Path());
    ASSERT_TRUE(ca.Ok()) << ca.Output();
    support::CTempFolder site{"wine-site"};
    std::string report = support::RunAndCapture(
        "'" VOTESCAPE_FEED "' --democrat Harris --republican Trump --as-of 2024-11-04 --output " +
        Quote(site.Path() + "/Votescape.xml") + " " + Quote(VOTESCAPE_SOURCE_DIR "/tests/feed/data/polls-2024-general.csv") +
        " 2>&1");
    std::smatch tally;
    ASSERT_TRUE(std::regex_search(report, tally, std::regex("tally: Harris (\\d+) \\(narrow \\d+\\), Trump (\\d+)")))
        << report;
    support::CHttpsServer server(site.Path(), ca.Certificate("server"), ca.Key("server"));
    ASSERT_NE(0, server.Port());
    std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/Votescape.xml";

    std::string der = authority.Path() + "/ca.der";
    support::RunAndCapture("openssl x509 -in " + Quote(ca.CaFile()) + " -outform der -out " + Quote(der));
    // Its output goes to a file: the prefix's services that Wine starts with it inherit its
    // descriptors and outlive it, so a pipe would never end.
    std::string said = authority.Path() + "/trust.txt";
    support::RunAndCapture(g_world->Shell() + kWine + " " + Quote(VOTESCAPE_WINDOWS_BUILD "/trust_test_ca.exe") + " " +
                           Quote("Z:" + der) + " >" + Quote(said) + " 2>&1 </dev/null");
    std::string trusted = support::ReadFile(said);
    ASSERT_NE(trusted.find("trusted"), std::string::npos) << trusted;

    std::string log = g_world->LogPath();
    if (!g_world->AppData().empty())
        std::filesystem::remove(log);
    std::map<std::string, std::string> environment = g_world->Environment();
    environment["VOTESCAPE_DATA_SERVER"] = url;
    environment["VOTESCAPE_LOG_OVERLAY"] = "1";
    support::CChildProcess saver({kWine, Scr(), "/s"}, environment);
    auto deadline = std::chrono::steady_clock::now() + 180s;
    while (g_world->AppData().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(support::WaitForLogLine(g_world->LogPath(), "OnMessage : STATES_COMPLETE", 180s))
        << support::ReadFile(g_world->LogPath()) << saver.Stderr();
    std::this_thread::sleep_for(3s);
    std::vector<std::string> lines = support::LogLines(g_world->LogPath());
    EXPECT_GE(support::FindLine(lines, "Requesting Votescape.xml from " + url), 0);
    EXPECT_GE(support::FindLine(lines, "CData: Posting Thread Complete"), 0) << support::ReadFile(g_world->LogPath());
    EXPECT_EQ(support::FindLine(lines, "HTTP Failed"), -1);
    EXPECT_EQ(support::CountLines(lines, " is ready"), kStates);
    EXPECT_GE(support::FindLine(lines, "CMap - Overlay element Democrats: "), 0);
    EXPECT_NE(support::ReadFile(g_world->LogPath()).find("\"Harris " + tally[1].str() + "\""), std::string::npos);
    EXPECT_NE(support::ReadFile(g_world->LogPath()).find("\"" + tally[2].str() + " Trump\""), std::string::npos);
    Shot("wine-feed-https");
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
    EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
}

// --- Names outside the system code page, errors, early input -------------------------------

std::string DriveC()
{
    return g_world->prefix.Path() + "/drive_c";
}

// The Unix path of a path on drive C: ("C:\\a\\b" gives <prefix>/drive_c/a/b).
std::string OnDriveC(const std::string& windowsPath)
{
    return DriveC() + support::ReplaceAll(windowsPath.substr(2), "\\", "/");
}

// The Roaming folder of the prefix's own user (named after the Unix user).
std::string RootRoaming()
{
    std::error_code ignored;
    for (const auto& user : std::filesystem::directory_iterator(DriveC() + "/users", ignored))
    {
        std::string name = user.path().filename().string();
        if (name != "Public" && name != "Łukasz" && std::filesystem::exists(user.path() / "AppData/Roaming"))
            return user.path().string() + "/AppData/Roaming";
    }
    return std::string();
}

// Runs a command of Wine's (reg, ...) in the prefix, with UTF-8 arguments.
void RunInWine(const std::string& arguments)
{
    support::RunAndCapture(g_world->Shell() + "LANG=C.UTF-8 LC_ALL=C.UTF-8 " + kWine + " " + arguments + " >/dev/null 2>&1");
}

const char kShellFolders[] = "'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders'";

// The user's Roaming folder moved to another one for as long as it lives, as a user whose
// profile has that name has it.
class RoamingFolder
{
public:
    explicit RoamingFolder(const std::string& windowsPath) : m_profile(OnDriveC(windowsPath.substr(0, windowsPath.find("\\AppData"))))
    {
        std::filesystem::create_directories(OnDriveC(windowsPath));
        RunInWine(std::string("reg add ") + kShellFolders + " /v AppData /t REG_EXPAND_SZ /d " + Quote(windowsPath) +
                  " /f");
    }
    ~RoamingFolder()
    {
        RunInWine(std::string("reg add ") + kShellFolders +
                  " /v AppData /t REG_EXPAND_SZ /d '%USERPROFILE%\\AppData\\Roaming' /f");
        std::error_code ignored;
        std::filesystem::remove_all(m_profile, ignored); // the other tests look for the one user's
    }

private:
    std::string m_profile;
};

// The saver's folder copied to a folder of drive C: for as long as it lives.
class SaverCopy
{
public:
    explicit SaverCopy(const std::string& windowsPath) : m_unix(OnDriveC(windowsPath))
    {
        std::filesystem::remove_all(m_unix);
        std::filesystem::create_directories(std::filesystem::path(m_unix).parent_path());
        std::filesystem::copy(Folder(), m_unix, std::filesystem::copy_options::recursive);
    }
    ~SaverCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_unix, ignored);
    }

private:
    std::string m_unix;
};

std::map<std::string, std::string> EnvironmentWith(const std::map<std::string, std::string>& extra)
{
    std::map<std::string, std::string> environment = g_world->Environment();
    environment["LANG"] = "C.UTF-8"; // Wine reads the UTF-8 paths of its command line
    for (const auto& [name, value] : extra)
        environment[name] = value;
    return environment;
}

// The folder a previous test seeded names another saver's folder that is still there, so it
// would be kept: every test here starts from none.
void ForgetApplicationData(const std::string& roaming)
{
    std::filesystem::remove_all(roaming + "/Quillmere");
}

// A user named Łukasz (code page 1252 has no Ł: the lossy form is "Lukasz"), the saver under
// a Cyrillic folder in Program Files, and under a Chinese one: the map is drawn, the log is
// beside the seeded files, and the engine files name the real folders in UTF-8.
TEST_F(WineSaver, AnyUserNameAndAnyFolderDrawTheMap)
{
    const std::string buildFolder = "Z:" + support::ReplaceAll(Folder(), "/", "\\");
    const struct
    {
        const char* name;
        std::string roaming; // the user's Roaming folder (Windows path), empty: the prefix's
        std::string saver;   // the saver's folder (Windows path), empty: the build's
    } cases[] = {
        {"user Łukasz", "C:\\users\\Łukasz\\AppData\\Roaming", ""},
        {"Cyrillic folder", "", "C:\\Program Files\\Карта выборов"},
        {"Chinese folder", "", "C:\\Program Files\\选举地图"},
    };
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool mousemove 512 384 2>&1");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RoamingFolder> roaming;
        if (!c.roaming.empty())
            roaming = std::make_unique<RoamingFolder>(c.roaming);
        std::unique_ptr<SaverCopy> copy;
        if (!c.saver.empty())
            copy = std::make_unique<SaverCopy>(c.saver);
        const std::string roamingUnix = c.roaming.empty() ? RootRoaming() : OnDriveC(c.roaming);
        const std::string appData = roamingUnix + "/Quillmere/Votescape";
        const std::string saverFolder = c.saver.empty() ? buildFolder : c.saver;
        ForgetApplicationData(roamingUnix);

        std::string scr = c.saver.empty() ? Scr() : c.saver + "\\votescape.scr";
        support::CChildProcess saver({kWine, scr, "/s"}, EnvironmentWith({}));
        ASSERT_TRUE(support::WaitForLogLine(appData + "/Votescape.log", "OnMessage : STATES_COMPLETE", 180s))
            << appData << "\n" << support::ReadFile(appData + "/Votescape.log") << saver.Stderr();
        ExpectStartedAndLoaded(support::LogLines(appData + "/Votescape.log"));
        for (const char* file : {"plugins.cfg", "ogre.cfg", "resources.cfg", "Votescape.xml", "VotescapePoint.xml"})
            EXPECT_TRUE(std::filesystem::exists(appData + "/" + file)) << file;
        std::string plugins = support::ReadFile(appData + "/plugins.cfg");
        size_t folder = plugins.find("PluginFolder=" + saverFolder);
        ASSERT_NE(folder, std::string::npos) << plugins;
        EXPECT_NE(std::string("\r\n").find(plugins[folder + 13 + saverFolder.size()]), std::string::npos) << plugins;
        EXPECT_NE(support::ReadFile(appData + "/resources.cfg").find("FileSystem=" + saverFolder + "\\media/overlays"),
                  std::string::npos)
            << support::ReadFile(appData + "/resources.cfg");
        EXPECT_FALSE(std::filesystem::exists(DriveC() + "/users/Lukasz")) << "a look-alike folder";

        std::this_thread::sleep_for(3s);
        std::string shot = Shot("wine-international-" + std::to_string(&c - cases));
        EXPECT_GT(CountColours(shot).red, 2000) << shot;
        support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool key space 2>&1");
        EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
    }
}

// An error during start-up, in full screen and in the preview: a local document with a
// stray '<' (no data server answers, so the saver reads it), and an OpenGL older than the
// engine's 1.5 (what Windows' own driver offers in many virtual machines).
struct StartupError
{
    const char* name;
    std::map<std::string, std::string> environment;
    bool brokenDocument;
    const char* boxSays; // in the box's text
    const char* logSays; // in the log
};

const StartupError kStartupErrors[] = {
    {"broken document", {}, true, "Votescape.xml: it is damaged near line", "Votescape::CData An exception has occured : 03"},
    {"old OpenGL", {{"MESA_GL_VERSION_OVERRIDE", "1.1"}}, false, "Votescape needs OpenGL 1.5 or later",
     "OpenGL 1.5 is not supported"},
};

void PrepareStartupError(const StartupError& error)
{
    const std::string appData = RootRoaming() + "/Quillmere/Votescape";
    ForgetApplicationData(RootRoaming());
    if (!error.brokenDocument)
        return;
    std::string document = support::ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
    size_t second = document.find('\n', document.find('\n') + 1);
    ASSERT_NE(second, std::string::npos);
    document.insert(second + 1, "<\n");
    std::filesystem::create_directories(appData);
    support::WriteFile(appData + "/Votescape.xml", document); // seeding never overwrites it
}

// Full screen: the box is above the saver window (owned by it) and says what is wrong in the
// user's words, with no source path; a key, which the box would not take, ends the saver.
TEST_F(WineSaver, FullScreenErrorBoxIsAboveTheSaverAndAKeyEndsIt)
{
    for (const StartupError& error : kStartupErrors)
    {
        SCOPED_TRACE(error.name);
        PrepareStartupError(error);
        support::CChildProcess saver({kWine, Scr(), "/s"}, EnvironmentWith(error.environment));
        Probe probe("box 150");
        ASSERT_TRUE(probe.WaitFor("foreground:", 170s)) << probe.Output() << saver.Stderr();
        std::string output = probe.Output();
        Shot(std::string("wine-error-box-") + (error.brokenDocument ? "document" : "opengl"));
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
        EXPECT_GE(support::FindLine(support::LogLines(RootRoaming() + "/Quillmere/Votescape/Votescape.log"), error.logSays), 0);
    }
}

// A switch the saver does not take is explained in a box, with the switches it takes; the
// process then ends with status 1.
TEST_F(WineSaver, AnUnknownSwitchIsExplainedInABox)
{
    support::CChildProcess saver({kWine, Scr(), "/x"}, g_world->Environment());
    Probe probe("box 150");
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
        PrepareStartupError(error);
        std::string extra;
        for (const auto& [name, value] : error.environment)
            extra += name + "=" + Quote(value) + " ";
        std::string windowsScr = "Z:" + support::ReplaceAll(Scr(), "/", "\\");
        Probe probe("preview " + Quote(windowsScr) + " 15", extra);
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
    auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!std::filesystem::exists(appData + "/ogre.cfg") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(appData + "/ogre.cfg")) << saver.Stderr();
    EXPECT_FALSE(support::WaitForLogLine(appData + "/Votescape.log", "Votescape::Created Window", 0ms));
    support::RunAndCapture("DISPLAY=" + g_world->display.Name() + " xdotool mousemove 700 600 2>&1");
    auto moved = std::chrono::steady_clock::now();
    EXPECT_EQ(saver.Wait(120s), 0) << saver.Stderr();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - moved);
    std::printf("the saver ended %lld ms after the move\n", (long long)took.count());
}

} // namespace
