// The real map drawn at the screen sizes people use (1024x768, 1920x1080 and a 505x283
// preview pane) through its own display modes on a driven clock, and looked at as a viewer
// would: the overview fills the picture above the tally bar with the whole country; the
// close-ups of the District of Columbia, Rhode Island, Hawaii, Michigan and Texas show their
// state marked, at 30% to 75% of the picture, clear of the panel and the bar, with the other
// states dimmed; scattered states are seen in flight. The colours of the kinds of lead are
// judged from the pictures, lit and unlit, for four kinds of eyes. Screenshots go to
// test-screenshots/views-<size>-<view>.png.
#include "AssetFiles.h"
#include "ColourScience.h"

#include "data/loader/IData.h"
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "scene/LabelPlace.h"
#include "scene/Map.h"
#include "scene/Palette.h"
#include "tests/support/Files.h"
#include "tests/support/MapAccess.h"
#include "tests/support/VirtualDisplay.h"

#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{

DWORD g_tick = 100000;

DWORD DrivenTick()
{
    return g_tick;
}

struct SSize
{
    int width, height;
};

class CPicture
{
public:
    CPicture(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Has(double x, double y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    const uint8_t* At(int x, int y) const { return &m_pixels[(size_t(y) * m_width + size_t(x)) * 4]; }
    std::vector<uint8_t>& Pixels() { return m_pixels; }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

// The box of the pixels in the rectangle for which test holds; empty (right < left) when none.
template <class Test>
SPictureRect BoxOf(const CPicture& picture, const SPictureRect& within, Test test)
{
    SPictureRect box{1e9, 1e9, -1e9, -1e9};
    for (int y = std::max(0, int(within.top)); y < std::min(picture.Height(), int(within.bottom)); ++y)
        for (int x = std::max(0, int(within.left)); x < std::min(picture.Width(), int(within.right)); ++x)
            if (test(picture.At(x, y)))
            {
                box.left = std::min(box.left, double(x));
                box.right = std::max(box.right, double(x + 1));
                box.top = std::min(box.top, double(y));
                box.bottom = std::max(box.bottom, double(y + 1));
            }
    return box;
}

bool Overlap(const SPictureRect& a, const SPictureRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Where a map point appears on the screen of the camera, which looks straight down.
struct SCamera
{
    double x, y, height;
    int width, heightPixels;
    std::pair<double, double> Project(double px, double py, double pz = 0) const
    {
        const double perUnit = heightPixels / 2.0 / ((height - pz) * std::tan(M_PI / 8));
        return {width / 2.0 + (px - x) * perUnit, heightPixels / 2.0 - (py - y) * perUnit};
    }
};

// Points well inside a state: the centroids of its triangles.
std::vector<std::pair<double, double>> InsidePoints(const support::Geometry& g)
{
    std::vector<std::pair<double, double>> points;
    for (const auto& t : g.triangles)
        points.emplace_back((g.points[t[0]].first + g.points[t[1]].first + g.points[t[2]].first) / 3.0,
                            (g.points[t[0]].second + g.points[t[1]].second + g.points[t[2]].second) / 3.0);
    return points;
}

// How far a point lies from the state's outline (the edges of one triangle only).
double DistanceToOutline(const support::Geometry& g, double x, double y)
{
    std::map<std::pair<long, long>, int> uses;
    for (const auto& t : g.triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
    double nearest = 1e9;
    for (const auto& [edge, count] : uses)
    {
        if (count != 1)
            continue;
        const auto [ax, ay] = g.points[edge.first];
        const auto [bx, by] = g.points[edge.second];
        const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return nearest;
}

std::string Caption(const char* element)
{
    return Ogre::OverlayManager::getSingleton().getOverlayElement(element)->getCaption().asUTF8();
}

int Brightness(const uint8_t* pixel)
{
    return pixel[0] + pixel[1] + pixel[2];
}

// The poll document as shipped, but with a state of every kind of lead (and two ties) among
// the large ones, so that each shows in the pictures: name, Democrat and Republican percent.
struct SPoll
{
    const char* state;
    const char *democrat, *republican;
    ECategory category;
};
const SPoll kPolls[] = {
    {"Colorado", "55", "43", ECategory::SafeDemocrat},      {"Virginia", "52", "46", ECategory::LeanDemocrat},
    {"Minnesota", "49", "48", ECategory::TossUpDemocrat},   {"Missouri", "48", "48", ECategory::Tied},
    {"Iowa", "47", "47", ECategory::Tied},                  {"Michigan", "48", "50", ECategory::TossUpRepublican},
    {"Arizona", "47", "52", ECategory::LeanRepublican},     {"Kansas", "41", "57", ECategory::SafeRepublican},
};
// And for the panels of the close-ups: a lean, a tie, and an estimate of a feed, whose source
// runs longer than the panel.
const SPoll kPanelPolls[] = {
    {"Rhode Island", "52", "46", ECategory::LeanDemocrat},
    {"Hawaii", "48", "48", ECategory::Tied},
};
const char kEstimated[] = "Michigan";
const char kEstimatedSource[] = "No polls; the November 5, 2024 figures shifted by the polled states' swing, D+3.0";

void SetAttribute(std::string& document, const std::string& state, const std::string& name, const std::string& value)
{
    const size_t at = document.find("name=\"" + state + "\"");
    const size_t attribute = document.find(" " + name + "=\"", at);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(attribute, document.find("/>", at));
    const size_t start = attribute + name.size() + 3;
    document.replace(start, document.find('"', start) - start, value);
}

support::Rgb Median(std::vector<support::Rgb> colours)
{
    support::Rgb out{};
    for (int c = 0; c < 3 && !colours.empty(); ++c)
    {
        std::nth_element(colours.begin(), colours.begin() + colours.size() / 2, colours.end(),
                         [c](const support::Rgb& a, const support::Rgb& b) { return a[c] < b[c]; });
        out[c] = colours[colours.size() / 2][c];
    }
    return out;
}

support::Rgb Rgb(const SRgb& c)
{
    return {c.r * 255.0, c.g * 255.0, c.b * 255.0};
}

class MapViews : public ::testing::TestWithParam<SSize>
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(s_display.Start(support::SDisplayOptions{"1920x1080x24", true, true})) << "Xvfb did not start";
        setenv("DISPLAY", s_display.Name().c_str(), 1);
        setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
        setenv("VOTESCAPE_DATA_SERVER", "127.0.0.1:9", 1); // the download fails at once, locally
        mkdir(VOTESCAPE_SCREENSHOT_DIR, 0755);
        SetTickSourceForTesting(DrivenTick);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"VotescapeViewsTest";
        RegisterClassW(&windowClass);
        s_docs = support::ReadDocuments();
    }

    static void TearDownTestSuite()
    {
        SetTickSourceForTesting(nullptr);
        s_display.Stop();
    }

    void SetUp() override
    {
        ASSERT_EQ(s_docs.error, "");
        const SSize size = GetParam();
        m_xdg = std::make_unique<support::CTempFolder>("views");
        setenv("XDG_DATA_HOME", m_xdg->Path().c_str(), 1);
        const std::string appData = support::WriteEngineFiles(m_xdg->Path(), std::string(VOTESCAPE_SOURCE_DIR) + "/media",
                                                              VOTESCAPE_OGRE_PLUGIN_DIR);
        std::string poll = support::ReadFile(appData + "/Votescape.xml");
        std::vector<SPoll> polls(std::begin(kPolls), std::end(kPolls));
        polls.insert(polls.end(), std::begin(kPanelPolls), std::end(kPanelPolls));
        SetAttribute(poll, kEstimated, "source", kEstimatedSource);
        for (const SPoll& p : polls)
        {
            SetAttribute(poll, p.state, "democrat", p.democrat);
            SetAttribute(poll, p.state, "republican", p.republican);
            for (auto& state : s_docs.poll)
                if (state.attributes["name"] == p.state)
                    state.attributes["democrat"] = p.democrat, state.attributes["republican"] = p.republican;
        }
        support::WriteFile(appData + "/Votescape.xml", poll);
        m_window = CreateWindowExW(0, u"VotescapeViewsTest", u"Votescape views test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                   0, size.width, size.height, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        auto file = [&](const char* name) { return appData + "/" + name; };
        g_tick = 100000;
        ASSERT_EQ(CreateMap(size.width, size.height, file("plugins.cfg").c_str(), file("ogre.cfg").c_str(),
                            file("Votescape.log").c_str(), file("resources.cfg").c_str(),
                            file("Votescape.xml").c_str(), file("VotescapePoint.xml").c_str(), m_window, &m_map),
                  S_OK);
        std::srand(20241105);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((CMapTestAccess::EntityCount(m_map) < 51 || CMapTestAccess::TexturesPending(m_map)) &&
               std::chrono::steady_clock::now() < deadline)
        {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            m_map->RenderFrame();
        }
        ASSERT_EQ(CMapTestAccess::EntityCount(m_map), 51u);
        ASSERT_FALSE(CMapTestAccess::TexturesPending(m_map)) << "state textures still loading after a minute";
        // The intro flight ends on the overview after 4 s; the first close-up would start after 6 s.
        Advance(5);
    }

    void TearDown() override
    {
        if (m_map)
            m_map->Release();
        m_map = nullptr;
        if (m_window)
            DestroyWindow(m_window);
        m_window = nullptr;
        m_xdg.reset();
    }

    Ogre::RenderWindow* Window()
    {
        return static_cast<Ogre::RenderWindow*>(CMapTestAccess::Root(m_map)->getRenderTarget("Sub Render Window"));
    }

    CPicture Shoot(const std::string& view)
    {
        const SSize size = GetParam();
        m_map->RenderFrame();
        CPicture picture(size.width, size.height);
        Ogre::PixelBox box(size.width, size.height, 1, Ogre::PF_BYTE_RGBA, picture.Pixels().data());
        Window()->copyContentsToMemory(Ogre::Box(0, 0, size.width, size.height), box);
        if (!view.empty())
            Window()->writeContentsToFile(std::string(VOTESCAPE_SCREENSHOT_DIR) + "/views-" +
                                          std::to_string(size.width) + "x" + std::to_string(size.height) + "-" +
                                          view + ".png");
        return picture;
    }

    // Advances the show's clock within the current mode (no new mode starts).
    void Advance(double seconds)
    {
        const DWORD end = g_tick + DWORD(seconds * 1000);
        while (g_tick < end)
        {
            g_tick += 40;
            CMapTestAccess::HoldMode(m_map, g_tick);
            m_map->RenderFrame();
        }
    }

    SCamera Camera() const
    {
        const Ogre::Vector3 at = CMapTestAccess::CameraNode(m_map)->getPosition();
        return {at.x, at.y, at.z, GetParam().width, GetParam().height};
    }

    static int IndexOf(const std::string& name)
    {
        for (size_t i = 0; i < s_docs.geometry.size(); ++i)
            if (s_docs.geometry[i].name == name)
                return int(i);
        ADD_FAILURE() << "no state " << name;
        return 0;
    }

    static inline support::CVirtualDisplay s_display;
    static inline support::Documents s_docs;
    std::unique_ptr<support::CTempFolder> m_xdg;
    HWND m_window = nullptr;
    IMap* m_map = nullptr;
};

// The overview shows every state of the map above the tally bar, Alaska and Hawaii included;
// on a full screen the map fills 80% to 90% of the picture's limiting dimension, centred in
// the part above the bar.
TEST_P(MapViews, OverviewFillsThePictureAboveTheBar)
{
    const SSize size = GetParam();
    CPicture picture = Shoot("overview");
    const SCamera camera = Camera();
    const SPictureRect bar = CMapTestAccess::OverlayRect(m_map, "TallyBar");
    ASSERT_GT(bar.Height(), 0);
    for (const auto& g : s_docs.geometry)
        for (auto [x, y] : g.points)
        {
            auto [sx, sy] = camera.Project(x, y);
            if (!picture.Has(sx, sy) || sy > bar.top)
            {
                ADD_FAILURE() << g.name << " outside the picture above the bar";
                break;
            }
        }

    // The map as drawn: everything not black above the bar.
    const SPictureRect map = BoxOf(picture, {0, 0, double(size.width), bar.top},
                                   [](const uint8_t* pixel) { return Brightness(pixel) > 40; });
    const double fill = std::max(map.Width() / size.width, map.Height() / size.height);
    std::printf("overview at %dx%d: the map spans %.1f%% of the width and %.1f%% of the height (fill %.1f%%); "
                "%.0f px free left, %.0f right, %.0f above, %.0f below, above the bar\n",
                size.width, size.height, 100 * map.Width() / size.width, 100 * map.Height() / size.height, 100 * fill,
                map.left, size.width - map.right, map.top, bar.top - map.bottom);
    if (size.width < 640)
        return; // a preview pane: its bar takes a larger part
    EXPECT_GE(fill, 0.80);
    EXPECT_LE(fill, 0.90);
    EXPECT_NEAR(map.left, size.width - map.right, 0.02 * size.width) << "not centred across";
    EXPECT_NEAR(map.top, bar.top - map.bottom, 0.02 * size.height) << "not centred above the bar";
}

// The close-ups of the smallest states, of an inset and of two large states: when the camera
// has arrived, the state is marked (its white outline) at 30% to 75% of the picture, clear of
// the panel and the bar, and every other state in the picture is dimmed.
TEST_P(MapViews, CloseUpsShowTheirStateMarkedAndLargeEnough)
{
    const SSize size = GetParam();
    for (const char* name : {"District of Columbia", "Rhode Island", "Hawaii", "Michigan", "Texas"})
    {
        SCOPED_TRACE(name);
        const int index = IndexOf(name);
        CMapTestAccess::ShowState(m_map, index);
        Advance(4.2);
        CPicture picture = Shoot("close-up-" + support::Stem(name));
        std::string source = Caption("StateSource");
        std::replace(source.begin(), source.end(), '\n', '|');
        std::printf("panel of %s: \"%s\", source \"%s\"\n", name, Caption("StateLead").c_str(), source.c_str());
        const SPictureRect panel = CMapTestAccess::OverlayRect(m_map, "StatePanel");
        const SPictureRect bar = CMapTestAccess::OverlayRect(m_map, "TallyBar");

        // The mark: white, outside the overlay (whose captions may be white too).
        auto white = [](const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
        SPictureRect mark = BoxOf(picture, {panel.right, 0, double(size.width), bar.top}, white);
        const SPictureRect left = BoxOf(picture, {0, panel.bottom, panel.right, bar.top}, white);
        ASSERT_GT(mark.Width(), 0) << "no mark";
        if (left.Width() > 0)
            mark = {std::min(mark.left, left.left), std::min(mark.top, left.top), std::max(mark.right, left.right),
                    std::max(mark.bottom, left.bottom)};
        const double share = std::max(mark.Width() / size.width, mark.Height() / size.height);
        std::printf("close-up of %s at %dx%d: the state spans %.1f%% of the width and %.1f%% of the height "
                    "(share %.1f%%), camera %.0f units up\n",
                    name, size.width, size.height, 100 * mark.Width() / size.width, 100 * mark.Height() / size.height,
                    100 * share, Camera().height);
        EXPECT_GE(share, 0.30);
        EXPECT_LE(share, 0.75);
        EXPECT_FALSE(Overlap(mark, panel)) << "the panel covers the state";
        EXPECT_FALSE(Overlap(mark, bar)) << "the bar covers the state";

        // The others dimmed: each state's typical pixel at most 60% as bright as its colour.
        const SCamera camera = Camera();
        int others = 0, dimmed = 0;
        for (const auto& g : s_docs.geometry)
        {
            if (g.name == name)
                continue;
            std::vector<int> samples;
            for (auto [x, y] : InsidePoints(g))
            {
                auto [sx, sy] = camera.Project(x, y);
                const SPictureRect at{sx, sy, sx + 1, sy + 1};
                if (picture.Has(sx, sy) && !Overlap(at, panel) && !Overlap(at, bar))
                    samples.push_back(Brightness(picture.At(int(sx), int(sy))));
            }
            if (samples.size() < 5)
                continue;
            std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
            int democrat = 0, republican = 0;
            for (const auto& state : s_docs.poll)
                if (state.attributes.at("name") == g.name)
                {
                    democrat = std::atoi(state.attributes.at("democrat").c_str());
                    republican = std::atoi(state.attributes.at("republican").c_str());
                }
            const SRgb fill = LookOf(CategoryOf(democrat, republican)).fill;
            ++others;
            dimmed += samples[samples.size() / 2] <= 0.6 * 255 * (fill.r + fill.g + fill.b);
        }
        EXPECT_EQ(dimmed, others) << "states around the marked one not dimmed";

        CMapTestAccess::ReturnToOverview(m_map);
        Advance(4.2);
    }
}

// Each kind of lead drawn as a viewer sees it, from the overview at 1920x1080: a state of each
// (two ties) unlit, under one spotlight and under all eight. Every colour seen of a kind stays
// nearer that kind's unlit colour than any other kind's, and apart from every colour of
// every other kind, in normal vision and simulated protanopia, deuteranopia and tritanopia;
// the two ties look alike; the names' ink stands at 4.5:1 or more against every colour of
// its kind; and the tally bar's segments show the map's colours.
class MapColours : public MapViews
{
};

TEST_P(MapColours, KindsOfLeadStayApartUnderEveryLightForFourKindsOfEyes)
{
    const SCamera camera = Camera();
    // Per state, a point deep inside it and away from its name.
    std::vector<std::pair<double, double>> points;
    for (const SPoll& p : kPolls)
    {
        const support::Geometry& g = s_docs.geometry[IndexOf(p.state)];
        SLabelPlace name;
        ASSERT_TRUE(support::LabelPlaceOf(g, name)) << p.state;
        double best = -1;
        std::pair<double, double> chosen;
        for (auto [x, y] : InsidePoints(g))
        {
            const double fromName = std::max({name.left - x, x - name.right, name.bottom - y, y - name.top});
            const double score = std::min(DistanceToOutline(g, x, y), fromName);
            if (score > best)
                best = score, chosen = {x, y};
        }
        points.push_back(chosen);
    }
    auto sample = [&](const CPicture& picture, std::pair<double, double> at) {
        auto [sx, sy] = camera.Project(at.first, at.second);
        std::vector<support::Rgb> around;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const uint8_t* p = picture.At(int(sx) + dx, int(sy) + dy);
                around.push_back({double(p[0]), double(p[1]), double(p[2])});
            }
        return Median(around);
    };
    // samples[state][0]: unlit, [1]: one light, [2]: all eight.
    std::vector<std::array<support::Rgb, 3>> samples(std::size(kPolls));
    CMapTestAccess::PlaceLights(m_map, {});
    CPicture unlit = Shoot("colours-unlit");
    for (size_t i = 0; i < std::size(kPolls); ++i)
        samples[i][0] = sample(unlit, points[i]);
    for (size_t i = 0; i < std::size(kPolls); ++i)
        for (int lights : {1, 8})
        {
            CMapTestAccess::PlaceLights(m_map, std::vector<std::pair<double, double>>(lights, points[i]));
            samples[i][lights == 1 ? 1 : 2] = sample(Shoot(i == 0 && lights == 8 ? "colours-lit" : ""), points[i]);
        }

    const std::pair<support::EVision, const char*> visions[] = {{support::EVision::Normal, "normal vision"},
                                                               {support::EVision::Protanopia, "protanopia"},
                                                               {support::EVision::Deuteranopia, "deuteranopia"},
                                                               {support::EVision::Tritanopia, "tritanopia"}};
    for (auto [vision, visionName] : visions)
    {
        SCOPED_TRACE(visionName);
        auto seen = [vision = vision](const support::Rgb& c) { return support::Simulate(c, vision); };
        double smallest = 1e9, nearest = 1e9;
        std::string between, nearestOf;
        for (size_t i = 0; i < std::size(kPolls); ++i)
            for (size_t j = 0; j < std::size(kPolls); ++j)
            {
                if (kPolls[i].category == kPolls[j].category)
                {
                    if (i < j) // two ties: alike, light for light
                    {
                        for (int k = 0; k < 3; ++k)
                            EXPECT_LT(support::DeltaE2000(seen(samples[i][k]), seen(samples[j][k])), 2.5)
                                << kPolls[i].state << " and " << kPolls[j].state << ", light " << k;
                    }
                    continue;
                }
                for (int k = 0; k < 3; ++k)
                {
                    // Apart from every colour of the other kind...
                    for (int l = 0; l < 3; ++l)
                    {
                        const double d = support::DeltaE2000(seen(samples[i][k]), seen(samples[j][l]));
                        if (d < smallest)
                            smallest = d, between = std::string(kPolls[i].state) + " and " + kPolls[j].state;
                    }
                    // ... and nearer its own kind's unlit colour than the other kind's.
                    const double margin = support::DeltaE2000(seen(samples[i][k]), seen(samples[j][0])) -
                                          support::DeltaE2000(seen(samples[i][k]), seen(samples[i][0]));
                    if (margin < nearest)
                        nearest = margin, nearestOf = std::string(kPolls[i].state) + " (light " +
                                                      std::to_string(k) + ") towards " + kPolls[j].state;
                }
            }
        std::printf("%s: the smallest difference between two kinds of lead is %.1f (CIEDE2000, %s); the closest a "
                    "colour comes to another kind's is %.1f nearer its own (%s)\n",
                    visionName, smallest, between.c_str(), nearest, nearestOf.c_str());
        EXPECT_GE(smallest, 8) << between;
        EXPECT_GT(nearest, 0) << nearestOf;
    }

    double leastContrast = 1e9;
    for (size_t i = 0; i < std::size(kPolls); ++i)
    {
        const support::Rgb ink = Rgb(LookOf(kPolls[i].category).ink);
        for (int k = 0; k < 3; ++k)
        {
            const double contrast = support::ContrastRatio(ink, samples[i][k]);
            leastContrast = std::min(leastContrast, contrast);
            EXPECT_GE(contrast, 4.5) << kPolls[i].state << ", light " << k;
        }
        std::printf("%-10s %-18s unlit %3.0f,%3.0f,%3.0f  one light %3.0f,%3.0f,%3.0f  eight %3.0f,%3.0f,%3.0f\n",
                    kPolls[i].state,
                    i == 0 ? "safe Democrat" : i == 1 ? "lean Democrat" : i == 2 ? "toss-up Democrat"
                               : i < 5 ? "tied" : i == 5 ? "toss-up Republican" : i == 6 ? "lean Republican"
                                                                                  : "safe Republican",
                    samples[i][0][0], samples[i][0][1], samples[i][0][2], samples[i][1][0], samples[i][1][1],
                    samples[i][1][2], samples[i][2][0], samples[i][2][1], samples[i][2][2]);
    }
    std::printf("least contrast of a name's ink against its state's colour: %.2f:1\n", leastContrast);

    // The bar's segments in the middle of their height, against the map's unlit colours.
    const struct
    {
        const char* segment;
        size_t state;
    } segments[] = {{"DemocraticBarPanel", 0}, {"RepublicanBarPanel", 7}};
    for (const auto& s : segments)
    {
        const SPictureRect bar = CMapTestAccess::OverlayRect(m_map, s.segment);
        const uint8_t* p = unlit.At(int(bar.left + bar.Width() / 2), int(bar.top + bar.Height() / 2));
        const double d = support::DeltaE2000({double(p[0]), double(p[1]), double(p[2])}, samples[s.state][0]);
        std::printf("the bar's %s against %s on the map: %.1f\n", s.segment, kPolls[s.state].state, d);
        EXPECT_LT(d, 3) << s.segment;
    }
}

// The states fall away around Texas: pictures a moment apart differ, with states drawn in both.
TEST_P(MapViews, ScatteredStatesAreSeenInFlight)
{
    const int texas = IndexOf("Texas");
    CMapTestAccess::ShowState(m_map, texas);
    Advance(4.2);
    int cx = 0, cy = 0;
    auto& entities = CMapTestAccess::Entities(m_map);
    entities[texas]->GetCenterX(&cx);
    entities[texas]->GetCenterY(&cy);
    for (size_t i = 0; i < entities.size(); ++i)
        if (int(i) != texas)
            entities[i]->FlyAway(cx, cy);
    Advance(0.6);
    CPicture before = Shoot("scatter");
    Advance(0.3);
    CPicture after = Shoot("");
    size_t changed = 0, coloured = 0;
    for (size_t i = 0; i < before.Pixels().size(); i += 4)
    {
        int difference = 0, sum = 0;
        for (int c = 0; c < 3; ++c)
        {
            difference = std::max(difference, std::abs(int(before.Pixels()[i + c]) - int(after.Pixels()[i + c])));
            sum += before.Pixels()[i + c];
        }
        changed += difference > 20;
        coloured += sum > 60;
    }
    const size_t pixels = before.Pixels().size() / 4;
    EXPECT_GT(changed, pixels / 50) << "nothing moves";
    EXPECT_GT(coloured, pixels / 10) << "hardly anything drawn";
}

std::string SizeName(const ::testing::TestParamInfo<SSize>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapViews, ::testing::Values(SSize{1024, 768}, SSize{1920, 1080}, SSize{505, 283}),
                         SizeName);
// Colours are judged on the largest screen.
INSTANTIATE_TEST_SUITE_P(Sizes, MapColours, ::testing::Values(SSize{1920, 1080}), SizeName);

} // namespace
