// The real map drawn at the screen sizes people use (1024x768, 1920x1080 and a 505x283
// preview pane) and looked at as a viewer would: the overview shows the whole country, a
// close-up shows its state whole in its colour with a crisp outline and a readable name, and
// scattered states are seen in flight. The colours are judged from the pictures: fills in
// their tones (the pale tone of the tally bar for a narrow lead), spotlights that brighten
// within the hue, names at 3:1 or more against their fill, and a tied state (Missouri, tied
// in this test's poll document) apart from both sides for normal, protanopic and
// deuteranopic eyes. Screenshots go to test-screenshots/views-<size>-<view>.png.
#include "AssetFiles.h"
#include "ColourScience.h"

#include "data/loader/IData.h"
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "scene/Map.h"
#include "tests/support/Files.h"
#include "tests/support/MapAccess.h"
#include "tests/support/VirtualDisplay.h"

#include <OgreAnimationState.h>
#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreLight.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

namespace
{

using support::EVision;
using support::Rgb;

DWORD g_tick = 100000;

DWORD DrivenTick()
{
    return g_tick;
}

struct SSize
{
    int width, height;
};

struct STone
{
    Rgb fill;
    bool narrow;
    bool tied;
};

const Rgb kRed{206, 59, 53}, kRedPale{233, 148, 143}, kBlue{49, 106, 207}, kBluePale{138, 177, 235},
    kTied{115, 45, 95};

Rgb ToneOf(int republican, int democrat)
{
    const int lead = democrat - republican;
    if (lead == 0)
        return kTied;
    const bool narrow = lead > -8 && lead < 8;
    return lead > 0 ? (narrow ? kBluePale : kBlue) : (narrow ? kRedPale : kRed);
}

double Hue(const Rgb& c)
{
    const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    if (mx == mn)
        return 0;
    double h = c[0] == mx ? (c[1] - c[2]) / (mx - mn) : c[1] == mx ? 2 + (c[2] - c[0]) / (mx - mn)
                                                                   : 4 + (c[0] - c[1]) / (mx - mn);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

double Saturation(const Rgb& c)
{
    const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    return mx > 0 ? (mx - mn) / mx : 0;
}

double HueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

Rgb Median(std::vector<Rgb> colours)
{
    Rgb out{};
    if (colours.empty())
        return out;
    for (int c = 0; c < 3; ++c)
    {
        std::nth_element(colours.begin(), colours.begin() + colours.size() / 2, colours.end(),
                         [c](const Rgb& a, const Rgb& b) { return a[c] < b[c]; });
        out[c] = colours[colours.size() / 2][c];
    }
    return out;
}

// A PNG file decoded by the engine's codecs.
void LoadPng(const std::string& path, Ogre::Image& image)
{
    const std::string bytes = support::ReadFile(path);
    auto stream = std::make_shared<Ogre::MemoryDataStream>((void*)bytes.data(), bytes.size(), false, true);
    image.load(std::make_shared<Ogre::MemoryDataStream>(*stream), "png");
}

class CPicture
{
public:
    CPicture(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4) {}
    bool Has(double x, double y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    Rgb At(double x, double y) const
    {
        const size_t i = (size_t(y) * m_width + size_t(x)) * 4;
        return {double(m_pixels[i]), double(m_pixels[i + 1]), double(m_pixels[i + 2])};
    }
    std::vector<uint8_t>& Pixels() { return m_pixels; }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

// Where a map point appears on the screen of a camera at (x, y, height) looking down.
struct SCamera
{
    double x, y, height;
    int width, height_px;
    std::pair<double, double> Project(double px, double py) const
    {
        const double perUnit = height_px / 2.0 / (height * std::tan(M_PI / 8));
        return {width / 2.0 + (px - x) * perUnit, height_px / 2.0 - (py - y) * perUnit};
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

// A state's texture read back, with the mapping from map units to its texels.
struct STexture
{
    Ogre::Image image;
    double scale = 0, left = 0, top = 0, pad = 0; // texel = pad + (x - left) * scale, pad + (top - y) * scale
    bool Load(const support::Geometry& g)
    {
        LoadPng(support::MediaDir() + "/textures/states/" + support::Stem(g.name) + ".png", image);
        // Two points far apart in x fix the scale; the texture's mapping is the same on both axes.
        auto [lo, hi] = std::minmax_element(g.points.begin(), g.points.end());
        const size_t a = lo - g.points.begin(), b = hi - g.points.begin();
        if (hi->first == lo->first)
            return false;
        scale = double(g.texPoints[b].first - g.texPoints[a].first) / double(hi->first - lo->first);
        left = lo->first - g.texPoints[a].first / scale;
        top = g.points[a].second + g.texPoints[a].second / scale;
        return scale > 0;
    }
    int Value(int u, int v) const
    {
        if (u < 0 || v < 0 || u >= int(image.getWidth()) || v >= int(image.getHeight()))
            return -1;
        return image.getData()[size_t(v) * image.getWidth() + u];
    }
    std::pair<double, double> MapPoint(double u, double v) const { return {left + u / scale, top - v / scale}; }
};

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
        // Missouri tied, so that a tied state is on the map.
        std::string poll = support::ReadFile(appData + "/Votescape.xml");
        const size_t at = poll.find("name=\"Missouri\"");
        ASSERT_NE(at, std::string::npos);
        const size_t end = poll.find("/>", at);
        const size_t r = poll.find("republican=\"", at), d = poll.find("democrat=\"", at);
        ASSERT_TRUE(r < end && d < end);
        poll.replace(d + 10, poll.find('"', d + 10) - d - 10, "48");
        poll.replace(r + 12, poll.find('"', r + 12) - r - 12, "48");
        support::WriteFile(appData + "/Votescape.xml", poll);
        for (auto& state : s_docs.poll)
            if (state.attributes["name"] == "Missouri")
                state.attributes["republican"] = state.attributes["democrat"] = "48";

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
        // The intro flight ends over the home state at 1500 after 4 s; the first close-up
        // would start after 6 s.
        while (g_tick < 100000 + 5000)
        {
            g_tick += 40;
            m_map->RenderFrame();
        }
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

    CPicture Shoot(const char* view)
    {
        const SSize size = GetParam();
        m_map->RenderFrame();
        CPicture picture(size.width, size.height);
        Ogre::PixelBox box(size.width, size.height, 1, Ogre::PF_BYTE_RGBA, picture.Pixels().data());
        Window()->copyContentsToMemory(Ogre::Box(0, 0, size.width, size.height), box);
        if (view)
            Window()->writeContentsToFile(std::string(VOTESCAPE_SCREENSHOT_DIR) + "/views-" +
                                          std::to_string(size.width) + "x" + std::to_string(size.height) + "-" +
                                          view + ".png");
        return picture;
    }

    // Advances the show's clock in the first mode (so no flight of the tour starts).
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

    static const support::Geometry& State(const std::string& name)
    {
        for (const auto& g : s_docs.geometry)
            if (g.name == name)
                return g;
        ADD_FAILURE() << "no state " << name;
        return s_docs.geometry.front();
    }

    static Rgb Tone(const std::string& name)
    {
        for (const auto& state : s_docs.poll)
            if (state.attributes.at("name") == name)
                return ToneOf(std::atoi(state.attributes.at("republican").c_str()),
                              std::atoi(state.attributes.at("democrat").c_str()));
        ADD_FAILURE() << "no poll record for " << name;
        return {};
    }

    static inline support::CVirtualDisplay s_display;
    static inline support::Documents s_docs;
    std::unique_ptr<support::CTempFolder> m_xdg;
    HWND m_window = nullptr;
    IMap* m_map = nullptr;
};

// The overview over the home state shows every state of the map, Alaska, Hawaii, Maine and
// Florida included, each in its hue; lit parts stay in their hue and saturation.
TEST_P(MapViews, OverviewShowsTheWholeCountryInItsColours)
{
    const SSize size = GetParam();
    const auto home = support::Centre(State("Kansas"));
    CPicture picture = Shoot("overview");
    const SCamera camera{double(home.first), double(home.second), 1500, size.width, size.height};
    int lit = 0;
    for (const auto& g : s_docs.geometry)
    {
        SCOPED_TRACE(g.name);
        const Rgb tone = Tone(g.name);
        int offScreen = 0, samples = 0, inHue = 0;
        for (auto [x, y] : InsidePoints(g))
        {
            auto [sx, sy] = camera.Project(x, y);
            if (!picture.Has(sx, sy))
            {
                ++offScreen;
                continue;
            }
            const Rgb c = picture.At(sx, sy);
            ++samples;
            inHue += HueDistance(Hue(c), Hue(tone)) < 10;
            // Brighter than the tone: under a spotlight. It must keep the tone's hue and
            // saturation: no washing out to white or grey. (The tie's light ink mixes into
            // brighter pixels of its own; its pools are judged in the close-ups.)
            if (tone != kTied && std::max({c[0], c[1], c[2]}) > std::max({tone[0], tone[1], tone[2]}) + 12)
            {
                ++lit;
                EXPECT_LT(HueDistance(Hue(c), Hue(tone)), 8) << "lit pixel " << c[0] << "," << c[1] << "," << c[2];
                EXPECT_GT(Saturation(c), Saturation(tone) - 0.08) << "lit pixel " << c[0] << "," << c[1] << "," << c[2];
            }
        }
        EXPECT_EQ(offScreen, 0) << "parts of the state outside the overview";
        ASSERT_GT(samples, 0);
        // States a few pixels across are mostly outline and name from this height.
        long left = 100000, right = -100000, bottom = 100000, top = -100000;
        for (auto [x, y] : g.points)
            left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
        const double pixelsPerUnit = size.height / 2.0 / (1500 * std::tan(M_PI / 8));
        if (std::min(right - left, top - bottom) * pixelsPerUnit >= 25)
        {
            EXPECT_GE(inHue, samples * 8 / 10) << "state not in its colour";
        }
    }
    EXPECT_GT(lit, 0) << "no sample under a spotlight: the lighting rule was not seen";
}

// A close-up of each state from 350 units shows the state whole in its colour. At 1920x1080,
// with the spotlights off, also: every state in its tone (the pale tone of the tally bar for a narrow lead), its
// name at 3:1 or more against its fill, and the tie apart from both sides for three kinds
// of eyes.
TEST_P(MapViews, CloseUpsShowTheStateWholeWithAReadableName)
{
    const SSize size = GetParam();
    double worstContrast = 1e9;
    std::string worstState;
    std::map<std::string, Rgb> medians;
    // The states' own colours, without the spotlights' passing highlights (the overview
    // judges those).
    CMapTestAccess::ShowLights(m_map, false);
    for (const auto& g : s_docs.geometry)
    {
        SCOPED_TRACE(g.name);
        const bool shown = g.name == "Florida" || g.name == "Hawaii" || g.name == "Michigan" || g.name == "Texas";
        if (size.width != 1920 && !shown)
            continue;
        const auto centre = support::Centre(g);
        CMapTestAccess::PlaceCamera(m_map, centre.first, centre.second, 350);
        CPicture picture = Shoot(shown ? ("close-up-" + support::Stem(g.name)).c_str() : nullptr);
        const SCamera camera{double(centre.first), double(centre.second), 350, size.width, size.height};

        // The state whole and in its colour: nearly all inside points show a colour of the
        // state's hue.
        const Rgb tone = Tone(g.name);
        int inHue = 0, total = 0;
        std::vector<Rgb> samples;
        for (auto [x, y] : InsidePoints(g))
        {
            auto [sx, sy] = camera.Project(x, y);
            ASSERT_TRUE(picture.Has(sx, sy)) << "part of the state outside its close-up";
            ++total;
            samples.push_back(picture.At(sx, sy));
            inHue += HueDistance(Hue(samples.back()), Hue(tone)) < 10;
        }
        EXPECT_GE(inHue, total * 8 / 10) << "state not in its colour";

        if (size.width != 1920 || g.name == "District of Columbia")
            continue;
        // Its tone, or (under a spotlight) the tone brightened within its hue.
        const Rgb m = medians[g.name] = Median(samples);
        const bool brightened = std::max({m[0], m[1], m[2]}) > std::max({tone[0], tone[1], tone[2]}) &&
                                HueDistance(Hue(m), Hue(tone)) < 5 && std::fabs(Saturation(m) - Saturation(tone)) < 0.06;
        EXPECT_TRUE(support::DeltaE2000(m, tone) < 6 || brightened)
            << "drawn " << m[0] << "," << m[1] << "," << m[2] << ", its tone " << tone[0] << "," << tone[1] << "," << tone[2];
        // The name: texels of solid ink (a whole 3x3 block) against texels of plain fill, as
        // drawn on the screen.
        STexture texture;
        ASSERT_TRUE(texture.Load(g));
        std::vector<Rgb> ink, fill;
        const int w = int(texture.image.getWidth()), h = int(texture.image.getHeight());
        for (int v = 1; v < h - 1; v += 2)
            for (int u = 1; u < w - 1; u += 2)
            {
                const int value = texture.Value(u, v);
                if (value > 16 && value != 255)
                    continue;
                // Fill away from lines and letters: the four neighbours plain fill too.
                bool solid = true;
                for (auto [du, dv] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                    solid = solid && (value <= 16 || texture.Value(u + du, v + dv) == 255);
                if (!solid)
                    continue;
                auto [x, y] = texture.MapPoint(u + 0.5, v + 0.5);
                auto [sx, sy] = camera.Project(x, y);
                if (picture.Has(sx, sy))
                    (value ? fill : ink).push_back(picture.At(sx, sy));
            }
        ASSERT_FALSE(ink.empty()) << "no name drawn";
        ASSERT_FALSE(fill.empty());
        const double contrast = support::ContrastRatio(Median(ink), Median(fill));
        if (contrast < worstContrast)
        {
            worstContrast = contrast;
            worstState = g.name;
        }
        EXPECT_GE(contrast, 3.0) << "name against fill";
    }
    if (size.width != 1920)
        return;
    std::printf("lowest contrast of a name against its fill: %.2f:1 (%s)\n", worstContrast, worstState.c_str());

    // The tie against both sides, as drawn, for three kinds of eyes; the narrow tones against
    // the tally bar's pale segments.
    const Rgb tied = medians["Missouri"], red = medians["Texas"], blue = medians["California"];
    for (EVision vision : {EVision::Normal, EVision::Protanopia, EVision::Deuteranopia})
    {
        const double toRed = support::DeltaE2000(support::Simulate(tied, vision), support::Simulate(red, vision));
        const double toBlue = support::DeltaE2000(support::Simulate(tied, vision), support::Simulate(blue, vision));
        std::printf("tied Missouri against red Texas %.1f and blue California %.1f (CIEDE2000, %s)\n", toRed, toBlue,
                    vision == EVision::Normal ? "normal vision" : vision == EVision::Protanopia ? "protanopia"
                                                                                               : "deuteranopia");
        EXPECT_GE(toRed, 20);
        EXPECT_GE(toBlue, 20);
    }
    Ogre::Image bar;
    for (auto [name, segment] : {std::pair<const char*, const char*>{"Pennsylvania", "VotescapeBarelyRepublican.png"},
                                 {"Minnesota", "VotescapeBarelyDemocrat.png"}})
    {
        LoadPng(support::MediaDir() + "/overlays/" + segment, bar);
        const Ogre::ColourValue c = bar.getColourAt(bar.getWidth() / 2, bar.getHeight() / 2, 0);
        const Rgb middle{c.r * 255, c.g * 255, c.b * 255};
        const double difference = support::DeltaE2000(medians[name], middle);
        std::printf("narrow %s against the bar's %s: %.1f\n", name, segment, difference);
        EXPECT_LT(difference, 8) << name;
    }
}

// The states fall away around Texas: pictures a moment apart differ, with states drawn in both.
TEST_P(MapViews, ScatteredStatesAreSeenInFlight)
{
    const auto& texas = State("Texas");
    const auto centre = support::Centre(texas);
    auto& entities = CMapTestAccess::Entities(m_map);
    CMapTestAccess::PlaceCamera(m_map, centre.first, centre.second, 450);
    for (auto& entity : entities)
    {
        Simple::CRefPtr<IStateData> state;
        entity->GetStateData(state.Receive());
        std::string name;
        state->GetName(name);
        if (name != "Texas")
            entity->FlyAway(centre.first, centre.second);
    }
    Advance(0.6);
    CPicture before = Shoot("scatter");
    Advance(0.3);
    CPicture after = Shoot(nullptr);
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

INSTANTIATE_TEST_SUITE_P(Sizes, MapViews, ::testing::Values(SSize{1024, 768}, SSize{1920, 1080}, SSize{505, 283}),
                         [](const ::testing::TestParamInfo<SSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
