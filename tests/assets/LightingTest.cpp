// The shipped state lighting against the general per-pixel program the states shipped with
// before (tests/assets/reference), in the real map at the same driven moments of the show:
// the intro, the overview, a close-up, states flying away and flying back. Both pictures of a
// moment are drawn from the same scene, one after the other, and must match to within
// kTolerance per channel: pools of the same size, edge softness and brightness, states in
// the same colours. Screenshots of both go to test-screenshots/.
#include "data/loader/IData.h"
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "scene/Map.h"
#include "tests/support/Files.h"
#include "tests/support/LightingSchemes.h"
#include "tests/support/MapAccess.h"
#include "tests/support/VirtualDisplay.h"

#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{

const int kWidth = 640;
const int kHeight = 480;
// Largest difference allowed in any channel of any pixel, out of 255: the two programs
// reach the same figures by different float operations, which may round a channel apart.
const int kTolerance = 2;

std::atomic<DWORD> g_tick{100000};

DWORD DrivenTick()
{
    return g_tick.load();
}

class StateLighting : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(s_display.Start(support::SDisplayOptions{"1024x768x24", true, true})) << "Xvfb did not start";
        setenv("DISPLAY", s_display.Name().c_str(), 1);
        setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
        setenv("VOTESCAPE_DATA_SERVER", "127.0.0.1:9", 1); // the download fails at once, locally
        s_xdg = std::make_unique<support::CTempFolder>("lighting");
        setenv("XDG_DATA_HOME", s_xdg->Path().c_str(), 1);
        const std::string appData = support::WriteEngineFiles(s_xdg->Path(), std::string(VOTESCAPE_SOURCE_DIR) + "/media",
                                                              VOTESCAPE_OGRE_PLUGIN_DIR);
        mkdir(VOTESCAPE_SCREENSHOT_DIR, 0755);
        SetTickSourceForTesting(DrivenTick);

        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"VotescapeLightingTest";
        RegisterClassW(&windowClass);
        s_window = CreateWindowExW(0, u"VotescapeLightingTest", u"Votescape lighting test",
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                                   nullptr);
        ASSERT_NE(s_window, nullptr);
        auto file = [&](const char* name) { return appData + "/" + name; };
        ASSERT_EQ(CreateMap(kWidth, kHeight, file("plugins.cfg").c_str(), file("ogre.cfg").c_str(),
                            file("Votescape.log").c_str(), file("resources.cfg").c_str(),
                            file("Votescape.xml").c_str(), file("VotescapePoint.xml").c_str(), s_window, &s_map),
                  S_OK);
        // The same tour and light tracks every run (they are drawn after the states arrive), so
        // the moments compared are the same pictures from run to run.
        std::srand(20241105);
        // The failed download and the local file's states arrive through this thread's loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (CMapTestAccess::EntityCount(s_map) < 51 && std::chrono::steady_clock::now() < deadline)
        {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(CMapTestAccess::EntityCount(s_map), 51u);
        ASSERT_GE(support::AddLightingSchemes(std::string(VOTESCAPE_SOURCE_DIR) + "/tests/assets/reference"), 51);
    }

    static void TearDownTestSuite()
    {
        if (s_map)
            s_map->Release();
        s_map = nullptr;
        if (s_window)
            DestroyWindow(s_window);
        SetTickSourceForTesting(nullptr);
        s_display.Stop();
        s_xdg.reset();
    }

    void SetUp() override { ASSERT_NE(s_map, nullptr) << "the map did not come up"; }

    // Runs the show on the driven clock, a frame every 40 ms, up to seconds after its start.
    static void RunUntil(double seconds)
    {
        const DWORD end = 100000 + DWORD(seconds * 1000);
        while (g_tick < end)
        {
            g_tick += 40;
            s_map->RenderFrame();
        }
    }

    static Ogre::RenderWindow* Window()
    {
        return static_cast<Ogre::RenderWindow*>(CMapTestAccess::Root(s_map)->getRenderTarget("Sub Render Window"));
    }

    // The current moment drawn again with the materials' technique of this scheme.
    static std::vector<uint8_t> Draw(const std::string& scheme, const std::string& shot)
    {
        Ogre::Viewport* viewport = Window()->getViewport(0);
        viewport->setMaterialScheme(scheme);
        CMapTestAccess::Root(s_map)->renderOneFrame();
        viewport->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        Ogre::PixelBox box(kWidth, kHeight, 1, Ogre::PF_BYTE_RGBA, pixels.data());
        Window()->copyContentsToMemory(Ogre::Box(0, 0, kWidth, kHeight), box);
        Window()->writeContentsToFile(std::string(VOTESCAPE_SCREENSHOT_DIR) + "/" + shot);
        return pixels;
    }

    // Lights reaching each state now: how many states have 0, 1, 2, 3-4 and more.
    static std::array<int, 5> LightsPerState()
    {
        std::array<int, 5> counts{};
        Ogre::SceneManager* scene = CMapTestAccess::Root(s_map)->getSceneManager("VotescapeSceneMgr");
        for (const auto& entry : scene->getMovableObjects("ManualObject"))
        {
            size_t n = entry.second->queryLights().size();
            ++counts[n <= 2 ? n : n <= 4 ? 3 : 4];
        }
        return counts;
    }

    static inline support::CVirtualDisplay s_display;
    static inline std::unique_ptr<support::CTempFolder> s_xdg;
    static inline HWND s_window = nullptr;
    static inline IMap* s_map = nullptr;
};

TEST_F(StateLighting, MatchesTheGeneralProgramThroughTheShow)
{
    struct SMoment
    {
        double seconds;
        const char* name;
        // While states fly they can cross each other in one plane; which of two such states wins
        // a pixel depends on the order the engine draws them in, and that order follows the
        // technique chosen. Those crossings may differ, up to this share of the picture.
        double crossingShare;
    };
    // Modes change every 6 s: overview (with the intro flight), close-up from 6 s, states fly
    // away from 12 s and back from 18 s.
    const SMoment moments[] = {{2.5, "intro", 0}, {5.0, "overview", 0}, {9.5, "close-up", 0},
                               {14.0, "flying-away", 0.05}, {20.0, "flying-back", 0.05}};
    std::array<int, 5> seen{};
    for (const SMoment& moment : moments)
    {
        SCOPED_TRACE(moment.name);
        RunUntil(moment.seconds);
        std::array<int, 5> lights = LightsPerState();
        for (size_t i = 0; i < lights.size(); ++i)
            seen[i] += lights[i];
        std::vector<uint8_t> shipped = Draw(Ogre::MaterialManager::DEFAULT_SCHEME_NAME,
                                            std::string("lighting-") + moment.name + ".png");
        std::vector<uint8_t> reference = Draw(support::kReferenceScheme,
                                              std::string("lighting-") + moment.name + "-reference.png");
        int worst = 0;
        size_t over = 0, lit = 0;
        for (size_t i = 0; i < shipped.size(); i += 4)
        {
            int difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(int(shipped[i + c]) - int(reference[i + c])));
            worst = std::max(worst, difference);
            over += difference > kTolerance;
            lit += shipped[i] + shipped[i + 1] + shipped[i + 2] > 0;
        }
        if (moment.crossingShare == 0)
            EXPECT_LE(worst, kTolerance) << over << " pixels differ by more";
        else
            EXPECT_LE(double(over), moment.crossingShare * double(shipped.size() / 4))
                << over << " pixels differ by more than " << kTolerance << " (largest " << worst << ")";
        RecordProperty(std::string(moment.name) + "-largest-difference", worst);
        EXPECT_GT(lit, shipped.size() / 4 / 10) << "hardly anything drawn";
    }
    // The moments used the lighter variants as well as several lights on one state.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2] + seen[3] + seen[4], 0);
}

} // namespace
