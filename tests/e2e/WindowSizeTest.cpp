// The show where people see it: screens from a preview pane to 4K, windows resized while the
// show runs, and two savers side by side (one per monitor). Checked from the overlay's own
// rectangles (VOTESCAPE_LOG_OVERLAY) and from screenshots of what was drawn.
#include "Harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace
{

const char kStatesComplete[] = "OnMessage : STATES_COMPLETE";

struct SRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Inside(int width, int height) const { return left >= 0 && top >= 0 && right <= width && bottom <= height; }
    bool Overlaps(const SRect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

std::ostream& operator<<(std::ostream& out, const SRect& r)
{
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

struct SElement
{
    SRect rect;
    std::string caption;
};

// The last logged rectangle of each overlay element, and the size the overlay was laid out for.
struct SLayout
{
    int width = 0, height = 0;
    std::string kind;
    std::map<std::string, SElement> elements;
};

SLayout ReadLayout(const std::string& logPath)
{
    static const std::regex laidOut("CMap - Overlay laid out for (\\d+)x(\\d+): (\\w+),");
    static const std::regex element("CMap - Overlay element (\\w+): (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)(?: \"(.*)\")?");
    SLayout layout;
    for (const std::string& line : support::LogLines(logPath))
    {
        std::smatch m;
        if (std::regex_search(line, m, laidOut))
        {
            layout.width = std::stoi(m[1]);
            layout.height = std::stoi(m[2]);
            layout.kind = m[3];
        }
        else if (std::regex_search(line, m, element))
        {
            layout.elements[m[1]] = SElement{{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])}, m[6]};
        }
    }
    return layout;
}

// Waits until the overlay has been drawn with the tally filled in (the first frame after the
// states were built) and returns its layout.
SLayout WaitForTally(const std::string& logPath)
{
    SLayout layout;
    for (int i = 0; i < 600 && layout.elements["Date"].caption.empty(); ++i)
    {
        std::this_thread::sleep_for(100ms);
        layout = ReadLayout(logPath);
    }
    return layout;
}

// A screenshot's pixels (ImageMagick turns the PNG into a binary PPM).
class CImage
{
public:
    explicit CImage(const std::string& png)
    {
        std::FILE* pipe = popen(("convert '" + png + "' ppm:- 2>/dev/null").c_str(), "r");
        if (!pipe)
            return;
        int maximum = 0;
        if (std::fscanf(pipe, "P6 %d %d %d", &m_width, &m_height, &maximum) == 3 && maximum == 255)
        {
            std::fgetc(pipe);
            m_pixels.resize(size_t(m_width) * m_height * 3);
            if (std::fread(m_pixels.data(), 1, m_pixels.size(), pipe) != m_pixels.size())
                m_pixels.clear();
        }
        pclose(pipe);
    }
    bool Ok() const { return !m_pixels.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const unsigned char* At(int x, int y) const { return &m_pixels[(size_t(y) * m_width + x) * 3]; }

    // Mean brightness 0..1 over a rectangle (clipped to the image).
    double Brightness(const SRect& r) const
    {
        double sum = 0;
        long count = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, m_height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, m_width); ++x, ++count)
                sum += (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / (3 * 255.0);
        return count ? sum / count : 0;
    }
    // The brightest pixel 0..1 in a rectangle: text shows as bright pixels on the dark panel.
    double Brightest(const SRect& r) const
    {
        double most = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, m_height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, m_width); ++x)
                most = std::max(most, (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / (3 * 255.0));
        return most;
    }

private:
    int m_width = 0, m_height = 0;
    std::vector<unsigned char> m_pixels;
};

// The bar as drawn: blue at its left end, red at its right end, at the rectangle the overlay
// reported, offset by where the saver's window is on the screen.
void ExpectBarDrawn(const CImage& image, const SRect& bar, int offsetX, int offsetY)
{
    ASSERT_TRUE(image.Ok());
    const int y = offsetY + (bar.top + bar.bottom) / 2;
    const unsigned char* left = image.At(offsetX + bar.left + 2, y);
    const unsigned char* right = image.At(offsetX + bar.right - 3, y);
    EXPECT_GT(left[2], left[0] + 40) << "no Democrat blue at the bar's left end " << bar;
    EXPECT_GT(right[0], right[2] + 40) << "no Republican red at the bar's right end " << bar;
}

class WindowSize : public ::testing::Test
{
protected:
    std::map<std::string, std::string> Environment(const support::CVirtualDisplay& display) const
    {
        return {{"DISPLAY", display.Name()},
                {"XDG_DATA_HOME", appData.Path()},
                {"VOTESCAPE_NO_DIALOGS", "1"},
                {"VOTESCAPE_LOG_OVERLAY", "1"},
                {"VOTESCAPE_DATA_SERVER", "127.0.0.1:9"}};
    }
    std::string LogPath(const char* name = "Votescape.log") const
    {
        return support::AppDataDir(appData.Path()) + "/" + name;
    }

    support::CTempFolder appData{"e2e"};
};

} // namespace

// Every part of the tally inside the screen and clear of the panel, from a preview pane to
// 4K, with the picture to prove it.
TEST_F(WindowSize, TheOverlayFitsEveryScreenFromAPreviewPaneTo4K)
{
    struct SCase
    {
        int width, height;
        const char* kind;
    } cases[] = {{320, 240, "compact"}, {505, 283, "compact"}, {1024, 768, "full"}, {1920, 1080, "full"},
                 {3840, 2160, "full"}};
    for (const SCase& c : cases)
    {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        support::CVirtualDisplay display{{size + "x24", true}};
        ASSERT_TRUE(display.Ok());
        std::remove(LogPath().c_str());
        support::CChildProcess saver(support::SaverCommand({"-root"}), Environment(display));
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 60s)) << support::ReadFile(LogPath());
        SLayout layout = WaitForTally(LogPath());
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_EQ(layout.elements["Date"].caption, "November 5, 2024");
        EXPECT_EQ(layout.elements["Democrats"].caption, "Harris 226");
        EXPECT_EQ(layout.elements["Republicans"].caption, "312 Trump");

        for (const char* name : {"TallyBar", "BarTrack", "Democrats", "Republicans", "Date", "WinningLabel", "StatePanel"})
        {
            ASSERT_EQ(layout.elements.count(name), 1u) << name;
            EXPECT_TRUE(layout.elements[name].rect.Inside(c.width, c.height)) << name << " " << layout.elements[name].rect;
        }
        const SRect bar = layout.elements["BarTrack"].rect;
        EXPECT_FALSE(layout.elements["StatePanel"].rect.Overlaps(layout.elements["TallyBar"].rect))
            << "panel " << layout.elements["StatePanel"].rect << " tally " << layout.elements["TallyBar"].rect;
        // One unit per electoral vote at every size: the two sides' parts add up to the track.
        const SRect dem = layout.elements["DemocraticBarPanel"].rect, rep = layout.elements["RepublicanBarPanel"].rect;
        EXPECT_EQ(dem.left, bar.left);
        EXPECT_EQ(rep.right, bar.right);
        // The bar is wide enough to read: at least a third of the screen's width (up to 4K).
        EXPECT_GE((bar.right - bar.left) * 3, c.width) << bar;

        std::string shot = support::ScreenshotPath("window-size-" + size);
        ASSERT_TRUE(support::Screenshot(display.Name(), shot));
        CImage image(shot);
        ExpectBarDrawn(image, bar, 0, 0);
        const SRect date = layout.elements["Date"].rect;
        EXPECT_GT(image.Brightest(date), 0.5) << "no date drawn at " << date;
        EXPECT_EQ(saver.Stop(SIGTERM, 10s), support::DiedOf(SIGTERM)) << saver.Stderr();
    }
}

// A window resized during the show is drawn whole a second later: no black strip, no
// picture cut at the old size, the overlay laid out anew. Both a borrowed window (what
// XScreenSaver and a preview hand over) and the saver's own.
TEST_F(WindowSize, AWindowResizedDuringTheShowIsFilledASecondLater)
{
    support::CVirtualDisplay display{{"1280x800x24", true}};
    ASSERT_TRUE(display.Ok());
    support::XClient x(display.Name());
    ASSERT_TRUE(x.Ok());
    struct SCase
    {
        const char* name;
        bool borrowed;
    } cases[] = {{"borrowed", true}, {"own", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::remove(LogPath().c_str());
        unsigned long window = 0;
        std::unique_ptr<support::CChildProcess> saver;
        if (c.borrowed)
        {
            window = x.CreateWindow(support::ScreenRect{20, 20, 480, 270});
            ASSERT_NE(window, 0u);
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", window);
            saver = std::make_unique<support::CChildProcess>(support::SaverCommand(std::vector<std::string>{"-window-id", id}), Environment(display));
        }
        else
        {
            saver = std::make_unique<support::CChildProcess>(support::SaverCommand(std::vector<std::string>{"-window"}), Environment(display));
            window = x.WaitForWindow("Votescape", 30s);
            ASSERT_NE(window, 0u);
        }
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 60s)) << support::ReadFile(LogPath());
        ASSERT_FALSE(WaitForTally(LogPath()).elements["Date"].caption.empty());

        // Grown beyond the first size on both axes, while the camera is still over the map.
        x.ResizeWindow(window, 1100, 620);
        support::ScreenRect rect;
        ASSERT_TRUE(x.Rect(window, &rect));
        ASSERT_EQ(rect.width, 1100);
        ASSERT_EQ(rect.height, 620);
        // The parts the old 480x270 left out: right of it and below it. Each holds the window's
        // centre, where the camera always looks at a state, so a drawn frame puts map there; near
        // the edges the close-up map may legitimately show the dark sea, so a thin strip at the
        // edge proves nothing. The overlay laid out for the new size (checked below) shows the
        // frame reaches the new edges.
        const SRect right{rect.x + 480, rect.y, rect.x + rect.width, rect.y + rect.height};
        const SRect bottom{rect.x, rect.y + 270, rect.x + rect.width, rect.y + rect.height};
        // A second later on a machine to itself; a loaded one (the software renderer shares the
        // processors with the build) may take a few frames longer.
        const std::string shot = support::ScreenshotPath(std::string("resized-") + c.name + "-window");
        auto filled = [&](const CImage& image) {
            return image.Ok() && image.Brightness(right) > 0.03 && image.Brightness(bottom) > 0.03;
        };
        std::unique_ptr<CImage> image;
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(1s);
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            ASSERT_TRUE(support::Screenshot(display.Name(), shot));
            image = std::make_unique<CImage>(shot);
            if (filled(*image))
                break;
            std::this_thread::sleep_for(500ms);
        }
        std::printf("%s window filled after %lld ms: %s\n", c.name,
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
                    shot.c_str());
        EXPECT_GT(image->Brightness(right), 0.03) << "black right of the old size: " << shot;
        EXPECT_GT(image->Brightness(bottom), 0.03) << "black below the old size: " << shot;

        std::vector<std::string> lines = support::LogLines(LogPath());
        EXPECT_EQ(support::FindLine(lines, "An exception"), -1);
        SLayout layout = ReadLayout(LogPath());
        EXPECT_EQ(layout.width, 1100);
        EXPECT_EQ(layout.height, 620);
        const SRect bar = layout.elements["BarTrack"].rect;
        EXPECT_TRUE(layout.elements["TallyBar"].rect.Inside(1100, 620)) << layout.elements["TallyBar"].rect;
        ExpectBarDrawn(*image, bar, rect.x, rect.y);

        EXPECT_EQ(saver->Stop(SIGTERM, 10s), support::DiedOf(SIGTERM)) << saver->Stderr();
        if (c.borrowed)
            x.DestroyWindow(window);
    }
}

// XScreenSaver starts one saver per monitor in the same second: each runs a tour of its own
// and keeps a whole log of its own.
TEST_F(WindowSize, TwoSaversStartedTogetherShowDifferentStatesAndKeepBothLogs)
{
    support::CVirtualDisplay display{{"1024x576x24", true}};
    ASSERT_TRUE(display.Ok());
    support::XClient x(display.Name());
    ASSERT_TRUE(x.Ok());
    unsigned long windows[2] = {x.CreateWindow(support::ScreenRect{0, 0, 480, 270}),
                                x.CreateWindow(support::ScreenRect{500, 0, 480, 270})};
    ASSERT_NE(windows[0], 0u);
    ASSERT_NE(windows[1], 0u);
    std::unique_ptr<support::CChildProcess> savers[2];
    for (int i = 0; i < 2; ++i)
    {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", windows[i]);
        savers[i] = std::make_unique<support::CChildProcess>(support::SaverCommand(std::vector<std::string>{"-window-id", id}), Environment(display));
    }
    const std::string logs[2] = {LogPath("Votescape.log"), LogPath("Votescape-2.log")};
    for (const std::string& log : logs)
        ASSERT_TRUE(support::WaitForLogLine(log, kStatesComplete, 60s))
            << log << "\n" << support::ReadFile(log) << savers[0]->Stderr() << savers[1]->Stderr();

    // The states each shows, in order, as their panels name them (a new one every 24 s).
    auto shown = [](const std::string& log) {
        std::vector<std::string> states;
        static const std::regex name("CMap - Overlay element StateName: .* \"(.+)\"");
        for (const std::string& line : support::LogLines(log))
        {
            std::smatch m;
            if (std::regex_search(line, m, name) && (states.empty() || states.back() != m[1]))
                states.push_back(m[1]);
        }
        return states;
    };
    // Each chooses its first state six seconds in; the same seed would make the same choices
    // (two different tours agree on the first state once in 51, on two once in 2601).
    std::vector<std::string> first, second;
    for (int i = 0; i < 350; ++i)
    {
        first = shown(logs[0]);
        second = shown(logs[1]);
        if (!first.empty() && !second.empty() && first != second)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second) << "both show " << first.back();

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(savers[i]->Stop(SIGTERM, 10s), support::DiedOf(SIGTERM)) << savers[i]->Stderr();
    // Both logs whole: each saver's set-up once, all 51 states, and nothing of the other.
    for (const std::string& log : logs)
    {
        SCOPED_TRACE(log);
        std::vector<std::string> lines = support::LogLines(log);
        int roots = 0, states = 0, complete = 0;
        for (const std::string& line : lines)
        {
            roots += line.find("Votescape::Created Root") != std::string::npos;
            states += line.find("CMap - State ") != std::string::npos;
            complete += line.find(kStatesComplete) != std::string::npos;
        }
        EXPECT_EQ(roots, 1);
        EXPECT_EQ(states, 51);
        EXPECT_EQ(complete, 1);
        EXPECT_GE(support::FindLine(lines, "Votescape::Created Data Instance"), 0);
    }
    for (unsigned long window : windows)
        x.DestroyWindow(window);
}

// Full screen on a screen of two monitors side by side (RandR monitors on one 3840x1080
// screen; the right one, listed first, is the primary one): the map, the panel and the tally
// on the right monitor whole, the left one dark, nothing on the bezel. A key ends the saver,
// and so does a click on the dark monitor.
TEST_F(WindowSize, FullScreenOverTwoMonitorsDrawsOnThePrimaryOneWithTheOtherDark)
{
    support::CVirtualDisplay display{{"3840x1080x24", true}};
    ASSERT_TRUE(display.Ok());
    // Xvfb keeps the monitors while it runs (it never resets); the one holding the screen's
    // output is listed first.
    const std::string xrandr = "DISPLAY=" + display.Name() + " xrandr ";
    std::string monitors = support::RunAndCapture(xrandr + "--setmonitor RIGHT 1920/508x1080/286+1920+0 screen 2>&1; " +
                                                  xrandr + "--setmonitor LEFT 1920/508x1080/286+0+0 none 2>&1; " +
                                                  xrandr + "--listmonitors 2>&1");
    ASSERT_NE(monitors.find("Monitors: 2"), std::string::npos) << monitors;
    // A white desktop, which only a window over it keeps dark.
    support::RunAndCapture("xsetroot -display " + display.Name() + " -solid white 2>&1");
    const SRect left{0, 0, 1920, 1080};

    const struct
    {
        const char* what;
        const char* input; // xdotool's arguments
    } endings[] = {{"a key", "key space"}, {"a click on the dark monitor", "click 1"}};
    for (const auto& ending : endings)
    {
        SCOPED_TRACE(ending.what);
        ASSERT_TRUE(support::Xdotool(display.Name(), "mousemove 400 500")); // on the left monitor
        std::remove(LogPath().c_str());
        support::CChildProcess saver(support::SaverCommand({"-fullscreen"}), Environment(display));
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 60s)) << support::ReadFile(LogPath()) << saver.Stderr();
        SLayout layout = WaitForTally(LogPath());
        EXPECT_EQ(layout.width, 1920);
        EXPECT_EQ(layout.height, 1080);
        for (const char* name : {"TallyBar", "WinningLabel", "StatePanel"})
            EXPECT_TRUE(layout.elements[name].rect.Inside(1920, 1080)) << name << " " << layout.elements[name].rect;

        std::string shot = support::ScreenshotPath(std::string("two-monitors-") + (&ending == endings ? "key" : "click"));
        ASSERT_TRUE(support::Screenshot(display.Name(), shot));
        CImage image(shot);
        ASSERT_TRUE(image.Ok());
        EXPECT_LT(image.Brightest(left), 0.02) << "the left monitor is not dark: " << shot;
        ExpectBarDrawn(image, layout.elements["BarTrack"].rect, 1920, 0); // the right monitor's

        ASSERT_TRUE(support::Xdotool(display.Name(), ending.input));
        EXPECT_EQ(saver.Wait(20s), 0) << saver.Stderr();
    }
}
