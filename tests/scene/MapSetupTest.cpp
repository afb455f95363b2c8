// Engine set-up, the frame clock and teardown, read back from the engine and the log.
#include "tests/scene/SceneFixture.h"

#include "scene/SetupFailure.h"
#include "simple/Log.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>

#include <cstdlib>

using namespace support;

namespace
{

// What a complete set-up logs, in order. ExpectOurLines compares beginnings only, so an entry may
// be the start of a longer log line. The failing set-ups below expect leading parts of this list:
// two lines without a render system, three without an X window, eight without resources.
const char* const kSetUpLines[] = {
    "Votescape::Created Root",          "Votescape::Created Resources",    "Votescape::Created Render System",
    "Votescape::Created Window",        "Votescape::Created Scene Manager", "Votescape::Initialized Resources",
    "Votescape::Created Camera",        "Votescape::Created ViewPort",      "Votescape::Created Overlay",
    "Votescape::Created Lights",        "Requesting Votescape.xml from 127.0.0.1",
    "Votescape::Created Data Instance",
};

// Our lines, in order, each exactly once, and nothing of ours after the last.
void ExpectOurLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    // The log also holds the engine's own lines, so ours are picked out by their beginnings before
    // anything is counted.
    std::vector<std::string> ours;
    for (const std::string& line : lines)
    {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test that never scans the rest.
        if (line.rfind("Votescape::", 0) == 0 || line.rfind("Requesting ", 0) == 0 ||
            line.rfind("CMap - An exception", 0) == 0)
            ours.push_back(line);
    }
    // The whole log, kept for the failure message, so that a missing step can be seen among the
    // engine's lines around it.
    std::string shown;
    for (const std::string& line : lines)
        shown += line + "\n";
    // The counts must agree before ours is indexed by expected's positions below. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(ours.size(), expected.size()) << shown;
    // Each line is cut to the expected text's length, so details after it, such as an exception's
    // description, do not matter.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ours[i].substr(0, expected[i].size()), expected[i]) << "line " << i;
}

} // namespace

// The fixture has already created the map when the body starts, so the log and the scene are read
// here as set-up left them.
TEST_F(MapTest, SetUpLogsEveryStepInOrderAndBuildsTheScene)
{
    ExpectOurLines(LogLines(), std::vector<std::string>(std::begin(kSetUpLines), std::end(kSetUpLines)));
    // Compared whole, since the prefix check above would let extra text after the address pass.
    EXPECT_EQ(LogLines()[FindLine(LogLines(), "Requesting")], "Requesting Votescape.xml from 127.0.0.1");

    Ogre::Root* root = CMapTestAccess::Root(Map());
    EXPECT_EQ(root->getRenderSystem()->getName(), "OpenGL Rendering Subsystem");
    Ogre::SceneManager* scene = SceneManager(Map());
    EXPECT_EQ(scene->getAmbientLight(), Ogre::ColourValue(1, 1, 1, 1));

    // The engine draws into the saver window itself.
    auto* window = dynamic_cast<Ogre::RenderWindow*>(root->getRenderTarget("Sub Render Window"));
    // The cast gives null when the target is not a render window, and the lines below dereference
    // it.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWidth(), (unsigned)kWidth);
    EXPECT_EQ(window->getHeight(), (unsigned)kHeight);
    // The engine logs the parameters it was given: the saver window's X11 id, in decimal.
    const std::string handle = "externalWindowHandle=" + std::to_string(GetNativeWindowHandle(m_window->Get()));
    // Both texts must stand on one line, so that the handle turning up elsewhere in the log does
    // not count.
    bool found = false;
    for (const std::string& line : LogLines())
        found |= line.find("_createRenderWindow \"Sub Render Window\"") != std::string::npos &&
                 line.find(handle) != std::string::npos;
    EXPECT_TRUE(found) << handle;

    Ogre::Camera* camera = scene->getCamera("VotescapeCam");
    EXPECT_EQ(camera->getNearClipDistance(), 5);
    EXPECT_EQ(camera->getParentSceneNode(), CMapTestAccess::CameraNode(Map()));
    EXPECT_EQ(CMapTestAccess::CameraNode(Map())->getPosition(), Ogre::Vector3::ZERO);
    // Fatal, because the viewport with index 0 is fetched next.
    ASSERT_EQ(window->getNumViewports(), 1);
    Ogre::Viewport* viewport = window->getViewport(0);
    EXPECT_EQ(viewport->getCamera(), camera);
    EXPECT_EQ(viewport->getBackgroundColour(), Ogre::ColourValue(0, 0, 0, 1));
    // Viewport sizes are fractions of the target, so 1 by 1 covers the whole window.
    EXPECT_EQ(viewport->getWidth(), 1);
    EXPECT_EQ(viewport->getHeight(), 1);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), float(kWidth) / float(kHeight));

    Ogre::Animation* cameraTrack = scene->getAnimation("CameraTrack");
    EXPECT_EQ(cameraTrack->getLength(), 4);
    EXPECT_EQ(cameraTrack->getInterpolationMode(), Ogre::Animation::IM_SPLINE);
    // The track is already tied to the camera's node but has no keys, and its state is disabled,
    // so set-up alone gives the camera no motion.
    EXPECT_EQ(cameraTrack->getNodeTrack(0)->getAssociatedNode(), CMapTestAccess::CameraNode(Map()));
    EXPECT_EQ(cameraTrack->getNodeTrack(0)->getNumKeyFrames(), 0);
    EXPECT_FALSE(scene->getAnimationState("CameraTrack")->getEnabled());

    // LightListSizes fills five sizes, one for each list the map keeps for its lights. Each must
    // match the eight lights looked up by name below.
    size_t sizes[5];
    CMapTestAccess::LightListSizes(Map(), sizes);
    for (size_t size : sizes)
        EXPECT_EQ(size, 8u);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        Ogre::Light* light = scene->getLight("FrontLight-" + std::to_string(i));
        EXPECT_EQ(light->getType(), Ogre::Light::LT_SPOTLIGHT);
        // The engine holds angles in radians, so converting back to degrees can be off by a
        // rounding error.
        EXPECT_NEAR(light->getSpotlightInnerAngle().valueDegrees(), 10, 1e-4);
        EXPECT_NEAR(light->getSpotlightOuterAngle().valueDegrees(), 40, 1e-4);
        EXPECT_EQ(light->getSpotlightFalloff(), 1);
        EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(1, 1, 1));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // These are the light's own values, relative to its node: 120 along z, looking back down
        // the axis. The accessors are deprecated, so the warning is silenced around these two
        // lines alone.
        EXPECT_EQ(light->getPosition(), Ogre::Vector3(0, 0, 120));
        EXPECT_EQ(light->getDirection(), Ogre::Vector3(0, 0, -1));
#pragma GCC diagnostic pop
        Ogre::Animation* track = scene->getAnimation("FrontLightTrack-" + std::to_string(i));
        EXPECT_EQ(track->getLength(), 50);
        EXPECT_EQ(track->getInterpolationMode(), Ogre::Animation::IM_SPLINE);
        // The track drives the light's parent node, and the light moves with it while its own
        // position stays fixed.
        EXPECT_EQ(track->getNodeTrack(0)->getAssociatedNode(), light->getParentSceneNode());
        EXPECT_FALSE(scene->getAnimationState(track->getName())->getEnabled());
    }

    EXPECT_TRUE(Ogre::OverlayManager::getSingleton().getByName("ElectoralVoteOverlay")->isVisible());
    EXPECT_FALSE(PanelVisible());
    // Showing or hiding twice is the same as once.
    for (bool show : {true, true, false, false})
    {
        // The list ends with two hides, so the panel is hidden again when it is checked after the
        // messages below.
        EXPECT_EQ(CMapTestAccess::ShowStatePanel(Map(), show), S_OK);
        EXPECT_EQ(PanelVisible(), show);
    }

    // The map takes no window message itself (the host turns WM_SIZE into Resize and WM_TIMER
    // into RenderFrame): each is declined and leaves the map as it was.
    const IData* loader = CMapTestAccess::Data(Map());
    // Taken before the messages are sent, to be compared with the values afterwards.
    const int mode = CMapTestAccess::DisplayMode(Map());
    // The casts give the list a single element type. The last argument packs 64 into both the high
    // and the low word, which WM_SIZE reads as a 64 by 64 client area.
    for (UINT message : {UINT(WM_SIZE), UINT(WM_TIMER), UINT(WM_DESTROY), UINT(WM_KEYDOWN)})
        EXPECT_FALSE(Map()->HandleMessage(message, 1, (64u << 16) | 64u)) << message;
    EXPECT_EQ(CMapTestAccess::Data(Map()), loader);
    EXPECT_EQ(CMapTestAccess::DisplayMode(Map()), mode);
    EXPECT_TRUE(CMapTestAccess::SceneReady(Map()));
    EXPECT_TRUE(Ogre::OverlayManager::getSingleton().getByName("ElectoralVoteOverlay")->isVisible());
    EXPECT_FALSE(PanelVisible());
    EXPECT_EQ(Map()->GetData(nullptr), E_POINTER);
    IData* data = nullptr;
    EXPECT_EQ(Map()->GetData(&data), S_OK);
    EXPECT_EQ(data, CMapTestAccess::Data(Map()));
    EXPECT_NE(data, nullptr);
    // GetData hands the caller a reference of its own, which is given back here. EXPECT_NE does
    // not stop the test, so null is checked again.
    if (data)
        data->Release();
}

TEST_F(MapTest, FramesAdvanceByTheTicksBetweenTheirStartsCappedWithTwentyMillisecondsWhenThereAreNone)
{
    // The camera's state runs (disabled, looping over 4 s) from the first frame.
    Ogre::AnimationState* clock = CMapTestAccess::CameraState(Map());
    // Renders one frame at the given tick and returns how far the looping clock moved, in seconds.
    // Adding 4 before fmod undoes a loop: from 3.9 to 0.08 is -3.82, which becomes 0.18. A plain
    // step of 0.18 becomes 4.18 and then 0.18 again.
    auto advance = [&](DWORD tick) {
        SetTick(tick);
        float before = clock->getTimePosition();
        Map()->RenderFrame();
        return std::fmod(clock->getTimePosition() - before + 4.0f, 4.0f);
    };
    EXPECT_NEAR(advance(100000), 0.02f, 1e-5);       // first frame
    EXPECT_NEAR(advance(100000), 0.02f, 1e-5);       // same tick as the last
    // 180 ms lie between the two ticks, which is under the cap of a quarter second, so the step is
    // taken in full.
    EXPECT_NEAR(advance(100180), 0.18f, 1e-5);
    EXPECT_NEAR(advance(105180), 0.25f, 1e-5);      // a 5 s stall moves by a quarter second
    advance(0xFFFFFF80u);                            // just before the wrap (a stall: 0.25)
    // Unsigned subtraction carries over the wrap: 0x40 - 0xFFFFFF80 is 0xC0, or 192 ms, still
    // below the cap.
    EXPECT_NEAR(advance(0x00000040u), 0.192f, 1e-3); // 0xC0 ms across the wrap
}

// Ends the map a test made, so that the next one can have the engine.
class MapOwner
{
public:
    // Runs on early exits too, such as a failed ASSERT. Tests that use CTestWindow declare it
    // before the owner, so the map is released while its window still exists.
    ~MapOwner()
    {
        if (map)
            map->Release();
    }
    // Stays null when creation fails, and then there is nothing to release.
    IMap* map = nullptr;
};

TEST(MapSetUp, WithoutRenderSystemsSetUpFailsAfterResourcesAndClosesTheLog)
{
    // The only plugin listed is an image codec, so the engine starts but has no render system to
    // offer.
    WriteFile(AppDataFile("no-render-system.cfg"),
              std::string("PluginFolder=") + VOTESCAPE_OGRE_PLUGIN_DIR + "\nPlugin=Codec_STBI\n");
    SMapFiles files;
    // The other paths keep their defaults, so the plugin list is the one thing that differs from a
    // normal set-up.
    files.plugins = AppDataFile("no-render-system.cfg");
    CTestWindow window(320, 240);
    MapOwner owner;
    EXPECT_EQ(CreateTestMap(window.Get(), 320, 240, &owner.map, files), E_FAIL);
    EXPECT_EQ(owner.map, nullptr);
    ExpectOurLines(LogLines(), {"Votescape::Created Root", "Votescape::Created Resources"});
    // A refused line shows that the failed set-up closed the log behind it.
    EXPECT_FALSE(Simple::LogLine("after the map"));
}

TEST(MapSetUp, WithTheWrongRenderSystemNameSetUpFailsAfterResources)
{
    // The setting is read once per process: ctest runs this one with its own environment.
    const char* wanted = std::getenv("VOTESCAPE_RENDER_SYSTEM");
    // Null is tested first because a std::string cannot be built from it. Without the variable the
    // test counts as skipped, not as passed.
    if (!wanted || std::string(wanted) != "Direct3D9 Rendering Subsystem")
        GTEST_SKIP() << "runs with VOTESCAPE_RENDER_SYSTEM=Direct3D9 Rendering Subsystem";
    CTestWindow window(320, 240);
    MapOwner owner;
    EXPECT_EQ(CreateTestMap(window.Get(), 320, 240, &owner.map), E_FAIL);
    EXPECT_EQ(owner.map, nullptr);
    ExpectOurLines(LogLines(), {"Votescape::Created Root", "Votescape::Created Resources"});
}

// An engine exception during set-up is logged rather than returned: creation still gives S_OK, the
// remaining scene steps are left out, and the loader's two lines follow directly.
TEST(MapSetUp, AnUnreadableResourcesFileIsReportedAndTheLoaderStillStarts)
{
    SMapFiles files;
    files.resources = AppDataFile("missing/resources.cfg");
    CTestWindow window(320, 240);
    MapOwner owner;
    ASSERT_EQ(CreateTestMap(window.Get(), 320, 240, &owner.map, files), S_OK);
    std::vector<std::string> lines = LogLines();
    ExpectOurLines(lines, {"Votescape::Created Root", "CMap - An exception has occured : ",
                           "Requesting Votescape.xml from 127.0.0.1", "Votescape::Created Data Instance"});
    // The logged description must name the file that could not be read.
    EXPECT_NE(lines[FindLine(lines, "CMap - An exception")].find("resources.cfg"), std::string::npos);

    // The scene is incomplete: frames and data build nothing, and nothing breaks.
    EXPECT_FALSE(CMapTestAccess::SceneReady(owner.map));
    // The ticks lie seven seconds apart, so each frame after the first comes after a long stall.
    for (DWORD tick : {100000u, 107000u, 114000u})
    {
        SetTick(tick);
        owner.map->RenderFrame();
    }
    EXPECT_EQ(CMapTestAccess::DisplayMode(owner.map), 1);
    auto data = MakeData({{"Kansas"}, {"Ohio"}});
    // Completed data would normally produce entities. Without a ready scene the map must take it
    // and leave both the entity list and the home node empty.
    Complete(owner.map, data.Get());
    EXPECT_TRUE(CMapTestAccess::Entities(owner.map).empty());
    EXPECT_EQ(CMapTestAccess::HomeNode(owner.map), nullptr);
}

// Unlike a missing file, an empty one can be read, so set-up goes on through the viewport. The
// overlay is the step that cannot do without resources, and there creation returns E_FAIL.
TEST(MapSetUp, AnEmptyResourcesFileAddsNothingAndSetUpFailsWithoutTheOverlay)
{
    WriteFile(AppDataFile("empty-resources.cfg"), "");
    SMapFiles files;
    files.resources = AppDataFile("empty-resources.cfg");
    CTestWindow window(320, 240);
    MapOwner owner;
    EXPECT_EQ(CreateTestMap(window.Get(), 320, 240, &owner.map, files), E_FAIL);
    ExpectOurLines(LogLines(),
                   {"Votescape::Created Root", "Votescape::Created Resources", "Votescape::Created Render System",
                    "Votescape::Created Window", "Votescape::Created Scene Manager",
                    "Votescape::Initialized Resources", "Votescape::Created Camera", "Votescape::Created ViewPort"});
}

TEST(MapSetUp, AWindowWithoutAnXWindowFailsInsteadOfOpeningOneOfItsOwn)
{
    static const WCHAR kClass[] = u"VotescapeSceneHidden";
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    // A child of the desktop, of zero size and without WS_VISIBLE, which gets no X11 window of its
    // own.
    HWND hidden = CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr, nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    // The precondition of the test: with a native handle of 0 there is nothing for the engine to
    // draw into.
    ASSERT_EQ(GetNativeWindowHandle(hidden), 0u);
    MapOwner owner;
    EXPECT_EQ(CreateTestMap(hidden, 320, 240, &owner.map), E_FAIL);
    ExpectOurLines(LogLines(),
                   {"Votescape::Created Root", "Votescape::Created Resources", "Votescape::Created Render System"});
    DestroyWindow(hidden);
}

// What the user reads about an engine failure: an OpenGL too old for the engine gets one
// sentence with the version and the remedy; nothing the box shows carries the engine's
// source file, line or function (the build machine's path).
TEST(SetupFailure, SaysWhatIsMissingInTheUsersWordsWithoutSourcePaths)
{
    // A source path in the style of a real build, so that the checks below have something to find
    // if it leaks into the text.
    const char* source = "/root/.cache/votescape-windows/src/OgreGLRenderSystem.cpp";
    // The first case names a version, 1.5, and gets the sentence about the driver. The third has X
    // where the number would be, so it falls back to the general wording, as does the second,
    // which is not about a version.
    const struct
    {
        Ogre::RenderingAPIException error;
        const char* says;
    } cases[] = {
        {{Ogre::Exception::ERR_RENDERINGAPI_ERROR, "OpenGL 1.5 is not supported", "GLRenderSystem::initialiseContext",
          source, 1166},
         "Votescape needs OpenGL 1.5 or later, which this computer's graphics driver does not offer"},
        {{Ogre::Exception::ERR_RENDERINGAPI_ERROR, "MultiRenderTarget is not supported", "GLRenderSystem", source, 1180},
         "Votescape could not start the map: MultiRenderTarget is not supported."},
        {{Ogre::Exception::ERR_RENDERINGAPI_ERROR, "OpenGL X is not supported", "GLRenderSystem", source, 1},
         "Votescape could not start the map: OpenGL X is not supported."},
    };
    for (const auto& c : cases)
    {
        std::string text = DescribeSetupFailure(c.error);
        // Only the beginning is compared, so more advice may follow the sentence.
        EXPECT_EQ(text.rfind(c.says, 0), 0u) << text;
        EXPECT_EQ(text.find(".cpp"), std::string::npos) << text;
        EXPECT_EQ(text.find("GLRenderSystem"), std::string::npos) << text;
    }
    EXPECT_STREQ(kFailureCaption, "Votescape");
}
