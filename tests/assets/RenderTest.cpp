// Renders the shipped states with the engine under a private Xvfb, set up as the scene
// does (ambient light 1, eight white spotlights 120 units above nodes gliding at z 60,
// pointing down, the colours handed to each state's program), and checks that the materials
// compile and light per pixel: every spotlight makes a bright, round pool of light on the map.
#include "AssetFiles.h"
#include "scene/Palette.h"
#include "scene/StateLighting.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/Watchdog.h"

#include <OGRE/Ogre.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace support;

namespace
{

const int kWidth = 800;
const int kHeight = 600;

struct Rgb
{
    int r, g, b;
    int Sum() const { return r + g + b; }
};

class AssetRender : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Ends the program if the engine hangs (a broken GL driver, say).
        s_watchdog = new support::CWatchdog(150);
        support::SDisplayOptions screen;
        screen.startLimit = std::chrono::seconds(15);
        s_xvfb = new support::CVirtualDisplay(screen);
        if (!s_xvfb->Ok())
            return;
        setenv("DISPLAY", s_xvfb->Name().c_str(), 1);
        mkdir(VOTESCAPE_SCREENSHOT_DIR, 0755);

        // The engine's log goes to the file only, not to the test's output.
        s_logs = new Ogre::LogManager();
        s_logs->createLog(std::string(VOTESCAPE_SCREENSHOT_DIR) + "/assets-render.log", true, false, false);
        s_root = new Ogre::Root("", "", "");
        s_root->loadPlugin(std::string(VOTESCAPE_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
        s_root->loadPlugin(std::string(VOTESCAPE_OGRE_PLUGIN_DIR) + "/Codec_STBI");
        Ogre::RenderSystem* rs = s_root->getRenderSystemByName("OpenGL Rendering Subsystem");
        if (!rs)
            return;
        s_root->setRenderSystem(rs);
        s_root->initialise(false);
        s_window = s_root->createRenderWindow("AssetRender", kWidth, kHeight, false);

        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(MediaDir() + "/materials", "FileSystem", "General");
        groups.addResourceLocation(MediaDir() + "/textures/states", "FileSystem", "General");
        groups.initialiseAllResourceGroups();

        s_scene = s_root->createSceneManager("DefaultSceneManager", "AssetRenderMgr");
        s_scene->setAmbientLight(Ogre::ColourValue(1, 1, 1, 1));
        InstallStateLighting(s_scene); // as the scene: each state lit by the lights that reach it
        s_camera = s_scene->createCamera("AssetRenderCam");
        s_camera->setNearClipDistance(5);
        s_camera->setAspectRatio(float(kWidth) / kHeight);
        s_cameraNode = s_scene->getRootSceneNode()->createChildSceneNode();
        s_cameraNode->attachObject(s_camera);
        s_window->addViewport(s_camera)->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));

        for (int i = 0; i < 8; ++i)
        {
            Ogre::SceneNode* node = s_scene->getRootSceneNode()->createChildSceneNode();
            Ogre::Light* light = s_scene->createLight("AssetLight-" + std::to_string(i));
            light->setType(Ogre::Light::LT_SPOTLIGHT);
            light->setSpotlightRange(Ogre::Degree(10), Ogre::Degree(40), 1.0f);
            node->attachObject(light);
            // The scene puts the light 120 units above its node; here the node carries that
            // offset. Attached lights shine along the node's -z.
            light->setDiffuseColour(1, 1, 1);
            s_lightNodes.push_back(node);
        }
        BuildStates();
    }

    static void BuildStates()
    {
        Documents docs = ReadDocuments();
        std::map<std::string, std::pair<long, long>> poll;
        for (const PollState& s : docs.poll)
            poll[s.attributes.at("name")] = {std::stol(s.attributes.at("republican")),
                                             std::stol(s.attributes.at("democrat"))};
        for (const Geometry& g : docs.geometry)
        {
            auto [cx, cy] = Centre(g);
            s_centres[g.name] = {cx, cy};
            s_leads[g.name] = poll[g.name].first > poll[g.name].second ? 'R' : poll[g.name].first < poll[g.name].second ? 'D' : 'T';
            // A point surely inside the state: the middle of its largest triangle.
            double largest = -1;
            for (const auto& t : g.triangles)
            {
                auto [ax, ay] = g.points[t[0]];
                auto [bx, by] = g.points[t[1]];
                auto [qx, qy] = g.points[t[2]];
                double area = double(bx - ax) * (qy - ay) - double(by - ay) * (qx - ax);
                if (area > largest)
                {
                    largest = area;
                    s_inside[g.name] = {(ax + bx + qx) / 3.0f, (ay + by + qy) / 3.0f};
                }
            }
            auto [r, d] = poll[g.name];
            s_looks[g.name] = LookOf(CategoryOf(int(d), int(r)));
            std::string material = (r > d ? "RedState" : r == d ? "PurpleState" : "BlueState") + Stem(g.name);
            Ogre::ManualObject* mo = s_scene->createManualObject(g.name);
            mo->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
            for (size_t i = 0; i < g.points.size(); ++i)
            {
                mo->position(float(g.points[i].first - cx), float(g.points[i].second - cy), 0);
                mo->normal(0, 0, 1);
                mo->textureCoord(float(g.texPoints[i].first) / g.texWidth, float(g.texPoints[i].second) / g.texHeight, 0);
            }
            for (const auto& t : g.triangles)
                mo->triangle(t[0], t[1], t[2]);
            s_sections[g.name] = mo->end();
            Ogre::SceneNode* node = s_scene->getRootSceneNode()->createChildSceneNode();
            node->attachObject(mo);
            node->setPosition(float(cx), float(cy), 0);
        }
    }

    // Every state in its own colours, or all in one grey that light takes to white.
    static void Colour(bool own)
    {
        for (auto& [name, section] : s_sections)
        {
            const SCategoryLook& look = s_looks[name];
            section->setCustomParameter(0, own ? Ogre::Vector4(look.fill.r, look.fill.g, look.fill.b, 1)
                                               : Ogre::Vector4(0.5, 0.5, 0.5, 1));
            section->setCustomParameter(1, own ? Ogre::Vector4(look.lit.r, look.lit.g, look.lit.b, 1)
                                               : Ogre::Vector4(1, 1, 1, 1));
            section->setCustomParameter(2, Ogre::Vector4(1, 0, 0, 0));
        }
    }

    static void TearDownTestSuite()
    {
        delete s_root; // takes the window, scene and resources with it
        s_root = nullptr;
        delete s_logs;
        delete s_xvfb;
        delete s_watchdog;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_xvfb->Ok()) << "Xvfb did not start";
        ASSERT_NE(s_window, nullptr) << "no OpenGL render window";
    }

    // Looks straight down from (x, y, z), renders and keeps the picture.
    void Render(float x, float y, float z, const std::string& shot)
    {
        s_cameraNode->setPosition(x, y, z);
        s_root->renderOneFrame();
        s_root->renderOneFrame();
        m_pixels.assign(size_t(kWidth) * kHeight * 4, 0);
        Ogre::PixelBox box(kWidth, kHeight, 1, Ogre::PF_BYTE_RGBA, m_pixels.data());
        s_window->copyContentsToMemory(Ogre::Box(0, 0, kWidth, kHeight), box);
        m_camera = {x, y, z};
        s_window->writeContentsToFile(std::string(VOTESCAPE_SCREENSHOT_DIR) + "/" + shot);
    }

    // The pixel showing map point (x, y) in the last picture, held to the picture.
    std::pair<int, int> PixelOf(float x, float y) const
    {
        float unitsPerPixel = 2 * m_camera[2] * std::tan(Ogre::Degree(22.5f).valueRadians()) / kHeight;
        int px = int(std::floor(kWidth / 2.0 + (x - m_camera[0]) / unitsPerPixel));
        int py = int(std::floor(kHeight / 2.0 - (y - m_camera[1]) / unitsPerPixel));
        return {std::clamp(px, 0, kWidth - 1), std::clamp(py, 0, kHeight - 1)};
    }

    // The colour showing map point (x, y) in the last picture.
    Rgb At(float x, float y) const
    {
        auto [px, py] = PixelOf(x, y);
        const uint8_t* p = &m_pixels[(size_t(py) * kWidth + px) * 4];
        return {p[0], p[1], p[2]};
    }

    static inline support::CWatchdog* s_watchdog = nullptr;
    static inline support::CVirtualDisplay* s_xvfb = nullptr;
    static inline Ogre::LogManager* s_logs = nullptr;
    static inline Ogre::Root* s_root = nullptr;
    static inline Ogre::RenderWindow* s_window = nullptr;
    static inline Ogre::SceneManager* s_scene = nullptr;
    static inline Ogre::Camera* s_camera = nullptr;
    static inline Ogre::SceneNode* s_cameraNode = nullptr;
    static inline std::vector<Ogre::SceneNode*> s_lightNodes;
    static inline std::map<std::string, std::pair<long, long>> s_centres;
    static inline std::map<std::string, std::pair<float, float>> s_inside;
    static inline std::map<std::string, char> s_leads; // R, D or T(ie)
    static inline std::map<std::string, SCategoryLook> s_looks;
    static inline std::map<std::string, Ogre::ManualObject::ManualObjectSection*> s_sections;

    std::vector<uint8_t> m_pixels;
    std::array<float, 3> m_camera{};
};

TEST_F(AssetRender, EveryStateMaterialRunsTheLightingPrograms)
{
    for (const auto& [name, centre] : s_centres)
    {
        for (const char* prefix : {"RedState", "PurpleState", "BlueState"})
        {
            auto material = Ogre::MaterialManager::getSingleton().getByName(prefix + Stem(name));
            ASSERT_TRUE(material) << prefix << Stem(name);
            material->load();
            Ogre::Technique* best = material->getBestTechnique();
            ASSERT_NE(best, nullptr) << prefix << Stem(name);
            EXPECT_TRUE(best->getPass(0)->hasFragmentProgram())
                << prefix << Stem(name) << " fell back to per-vertex lighting";
            // The full technique and its lighter twins, all runnable.
            for (const char* technique : {"lights8", "lights0", "lights1", "lights2", "lights4"})
            {
                Ogre::Technique* t = material->getTechnique(technique);
                ASSERT_NE(t, nullptr) << prefix << Stem(name) << " " << technique;
                EXPECT_TRUE(t->isSupported()) << prefix << Stem(name) << " " << technique;
            }
            EXPECT_EQ(best, material->getTechnique("lights8"));
        }
    }
    for (const char* program : {"VotescapeStateVP", "VotescapeStateFP", "VotescapeStateFP0", "VotescapeStateFP1",
                                "VotescapeStateFP2", "VotescapeStateFP4", "VotescapeBandVP", "VotescapeBandFP",
                                "VotescapeLabelVP", "VotescapeLabelFP"})
    {
        auto gpu = Ogre::GpuProgramManager::getSingleton().getByName(program, "General");
        ASSERT_TRUE(gpu) << program;
        EXPECT_FALSE(gpu->hasCompileError()) << program << ": see " VOTESCAPE_SCREENSHOT_DIR "/assets-render.log";
    }
}

// Eight pools, one per light (so every slot of the programs' light arrays is used), around
// Kansas, seen from the overview height of the saver, on states all drawn grey with white as
// their lit colour. A pool is measured by how far it brings each pixel from its fill towards
// white (0 unlit, 1 all the way): pools cross state lines.
TEST_F(AssetRender, SpotlightsMakeRoundPools)
{
    const float cx = 901, cy = 527; // Kansas
    std::pair<float, float> spots[8];
    for (int i = 0; i < 8; ++i)
        spots[i] = {cx - 165 + 110 * (i % 4), cy + (i < 4 ? 50 : -50)};
    for (Ogre::SceneNode* node : s_lightNodes)
        node->setPosition(-5000, -5000, 180);
    Colour(false);
    Render(cx, cy, 1500, "assets-spotlights-off.png");
    const std::vector<uint8_t> unlit = m_pixels;
    for (int i = 0; i < 8; ++i)
        s_lightNodes[i]->setPosition(spots[i].first, spots[i].second, 60 + 120);
    Render(cx, cy, 1500, "assets-spotlights.png");

    // The light's share over the 5x5 pixels around a map point, high in their range (ink of
    // lines and letters does not brighten, so it only pulls shares down); negative where
    // fewer than half of them show fill (sea, lines, letters).
    auto share = [&](float x, float y) {
        auto [px, py] = PixelOf(x, y);
        std::vector<double> shares;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int qx = std::clamp(px + dx, 0, kWidth - 1), qy = std::clamp(py + dy, 0, kHeight - 1);
                const size_t i = (size_t(qy) * kWidth + qx) * 4;
                const int before = std::max({unlit[i], unlit[i + 1], unlit[i + 2]});
                const int after = std::max({m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]});
                if (before > 100 && before < 250)
                    shares.push_back(double(after - before) / (255 - before));
            }
        if (shares.size() < 13)
            return -1.0;
        const size_t high = shares.size() * 4 / 5;
        std::nth_element(shares.begin(), shares.begin() + high, shares.end());
        return shares[high];
    };
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE("light " + std::to_string(i));
        auto [x, y] = spots[i];
        const double centre = share(x, y);
        // Between the two rows, 74 units from the nearest light: beyond every cone's edge.
        const double outside = share(cx, cy);
        ASSERT_GE(centre, 0) << "the pool's middle is not on plain fill";
        EXPECT_GT(centre, 0.5) << "no pool of light";
        EXPECT_LT(outside, 0.1) << "light beyond the pool";
        // Round: the same share part of the way out in every direction over fill; a letter or
        // a state line under a sample may pull one or two directions down.
        std::vector<double> ring;
        for (int a = 0; a < 8; ++a)
        {
            float angle = a * float(M_PI) / 4;
            const double r = share(x + 35 * std::cos(angle), y + 35 * std::sin(angle));
            if (r >= 0)
                ring.push_back(r);
        }
        ASSERT_GE(ring.size(), 6u) << "too few directions on plain fill";
        std::vector<double> sorted = ring;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        const auto agree = std::count_if(ring.begin(), ring.end(), [&](double r) { return std::fabs(r - median) < 0.08; });
        EXPECT_GE(agree, 6) << "pool not round: " << sorted.front() << ".." << sorted.back() << ", median " << median;
        EXPECT_LT(sorted.back(), centre + 0.03) << "pool not brightest in the middle";
        EXPECT_GT(median, outside + 0.2) << "pool too small";
    }
}

// The whole country from high above with the lights off the map: every state shows in
// its party's colour where its geometry says it lies.
TEST_F(AssetRender, EveryStateShowsInItsColourWhereItBelongs)
{
    for (Ogre::SceneNode* node : s_lightNodes)
        node->setPosition(-5000, -5000, 180);
    Colour(true);
    Render(890, 520, 1900, "assets-country.png");
    for (const auto& [name, inside] : s_inside)
    {
        Rgb c = At(inside.first, inside.second);
        if (s_leads[name] == 'R')
        {
            EXPECT_GT(c.r, c.b + 20) << name << " not red at " << inside.first << "," << inside.second;
        }
        else if (s_leads[name] == 'D')
        {
            EXPECT_GT(c.b, c.r + 20) << name << " not blue at " << inside.first << "," << inside.second;
        }
    }
}

} // namespace
