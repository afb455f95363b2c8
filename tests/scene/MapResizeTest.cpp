// Following the window: the layout chosen for each size, and a map whose window changes size
// while it runs.
#include "tests/scene/SceneFixture.h"

#include "scene/OverlayLayout.h"

#include <OgreCamera.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreViewport.h>

#include <chrono>
#include <thread>

using namespace support;

TEST(OverlayLayout, TheFullLayoutScalesWithTheHeightAndSmallWindowsGetTheCompactOne)
{
    struct SCase
    {
        int width, height;
        bool compact;
        float scale;
    } cases[] = {
        {1024, 768, false, 1.0f},
        {1920, 1080, false, 1080 / 768.0f},
        {3840, 2160, false, 2160 / 768.0f},
        {2560, 1440, false, 1440 / 768.0f},
        {640, 480, false, 0.8f},             // no smaller than keeps 14 px type readable
        {1080, 1920, false, 1064 / 688.0f},  // portrait: as wide as the window allows
        {505, 283, true, 497 / 688.0f},      // XScreenSaver's preview pane
        {320, 240, true, 312 / 688.0f},
        {1920, 200, true, 200 / 236.0f},     // a strip: the panel must still clear the bar
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        SOverlayLayoutChoice choice = ChooseOverlayLayout(c.width, c.height);
        EXPECT_EQ(choice.compact, c.compact);
        EXPECT_NEAR(choice.scale, c.scale, 1e-4);
        // The tally (688 overlay pixels) always fits across the window.
        EXPECT_LE(688 * choice.scale, c.width);
    }
}

namespace
{

// The window's new size as the engine sees it, waiting for the X server to have it.
bool ResizeAndFollow(IMap* map, HWND window, int width, int height)
{
    MoveWindow(window, 0, 0, width, height, TRUE);
    auto* target = dynamic_cast<Ogre::RenderWindow*>(CMapTestAccess::Root(map)->getRenderTarget("Sub Render Window"));
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        map->Resize(width, height);
        if (target->getWidth() == (unsigned)width && target->getHeight() == (unsigned)height)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

float ElementTop(const char* name)
{
    return Ogre::OverlayManager::getSingleton().getOverlayElement(name)->getTop();
}

std::string FontOf(const char* name)
{
    auto* text = static_cast<Ogre::TextAreaOverlayElement*>(Ogre::OverlayManager::getSingleton().getOverlayElement(name));
    return text->getFont()->getName();
}

} // namespace

TEST_F(MapTest, AResizedWindowIsFollowedByThePictureTheCameraAndTheOverlay)
{
    auto data = MakeData({{"Kansas", 40, 55, 6, 4000, 3000, 4400, 3300},
                          {"Ohio", 48, 50, 17, 6000, 4000, 6200, 4100},
                          {"Maine", 52, 45, 4, 8000, 6000, 8100, 6100}});
    Complete(Map(), data.Get());
    const char* const bars[] = {"DemocraticBarPanel", "BarelyDemocraticBarPanel", "RepublicanBarPanel",
                                "BarelyRepublicanBarPanel"};
    std::vector<std::pair<float, float>> tally;
    for (const char* bar : bars)
        tally.push_back({Left(bar), Width(bar)});

    Ogre::Camera* camera = SceneManager(Map())->getCamera("VotescapeCam");
    Ogre::Viewport* viewport = camera->getViewport();
    struct SStep
    {
        int width, height;
        bool compact;
    } steps[] = {{505, 283, true}, {1280, 720, false}, {320, 240, true}, {640, 480, false}};
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(::testing::Message() << step.width << "x" << step.height);
        ASSERT_TRUE(ResizeAndFollow(Map(), m_window->Get(), step.width, step.height));
        Map()->RenderFrame();
        ASSERT_TRUE(CMapTestAccess::SceneReady(Map()));
        EXPECT_EQ(viewport->getActualWidth(), step.width);
        EXPECT_EQ(viewport->getActualHeight(), step.height);
        EXPECT_FLOAT_EQ(camera->getAspectRatio(), float(step.width) / float(step.height));

        SOverlayLayoutChoice expected = ChooseOverlayLayout(step.width, step.height);
        EXPECT_EQ(CMapTestAccess::Layout(Map()).compact, step.compact);
        EXPECT_FLOAT_EQ(Ogre::OverlayManager::getSingleton().getPixelRatio(), expected.scale);
        EXPECT_EQ(ElementTop("TallyBar"), step.compact ? -110 : -104);
        // The bar is still one overlay pixel per vote: the tally's lefts and widths stay.
        for (size_t i = 0; i < tally.size(); ++i)
        {
            EXPECT_EQ(Left(bars[i]), tally[i].first) << bars[i];
            EXPECT_EQ(Width(bars[i]), tally[i].second) << bars[i];
        }
        // Type rendered at the size it is shown: the bold font at the state name's height.
        const int namePixels = (int)std::ceil((step.compact ? 30 : 32) * expected.scale);
        EXPECT_EQ(FontOf("StateName"), "Votescape/SansBold@" + std::to_string(namePixels));
        EXPECT_EQ(FontOf("Date"), FontOf("StateVotes"));
        // The compact panel: the name, the lead and the votes alone.
        for (const char* name : {"DemocratPolling", "RepublicanPolling", "StateSource"})
            EXPECT_EQ(Ogre::OverlayManager::getSingleton().getOverlayElement(name)->isVisible(), !step.compact) << name;
        EXPECT_TRUE(Ogre::OverlayManager::getSingleton().getOverlayElement("StateLead")->isVisible());
    }
}
