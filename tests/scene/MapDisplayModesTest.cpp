// The display modes under a tick count the test drives, and the state panel they fill.
#include "tests/scene/SceneFixture.h"

#include "scene/Palette.h"

#include <OgreAnimationState.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>
#include <OgreAnimationTrack.h>
#include <OgreFrameListener.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>

#include <algorithm>

using namespace support;

namespace
{

const DWORD kStart = 100000; // the tick count when the map was set up

// Rectangles with known centres: Kansas (4200, 3150), Ohio (6100, 4050), Maine (8050, 6050).
const SStateFixture kKansas{"Kansas", 40, 55, 6, 4000, 3000, 4400, 3300};
const SStateFixture kOhio{"Ohio", 44, 53, 17, 6000, 4000, 6200, 4100};
const SStateFixture kMaine{"Maine", 52, 45, 4, 8000, 6000, 8100, 6100};

// Key i has to sit at time i, so five keys make a flight of four seconds. The size check is an
// ASSERT because the loop indexes both vectors. It returns from this helper alone, so a calling
// test carries on after the failure. Positions get a tolerance of 0.01 since the expected ones are
// worked out separately, partly in double.
void ExpectKeys(const std::vector<SKey>& keys, const std::vector<Ogre::Vector3>& expected)
{
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(keys[i].time, (float)i);
        EXPECT_TRUE(Ogre::Vector3(keys[i].x, keys[i].y, keys[i].z).positionEquals(expected[i], 0.01f))
            << "key " << i << ": " << Ogre::Vector3(keys[i].x, keys[i].y, keys[i].z) << ", expected " << expected[i];
    }
}

// The flight from the overview down to the state, framed for the map's picture: the described
// keys over the framed overview, and the close-up keys centring the state in the part of the
// picture the panel and the bar leave free.
std::vector<Ogre::Vector3> FlightDown(IMap* map, const SStateFixture& state)
{
    // The overview and the close-up are framed with different pictures. The flag passed to Picture
    // is false for the overview and true for the close-up, and swapping them would shift each
    // expected key.
    const SCameraPlace home = FrameOverview(CMapTestAccess::MapBox(map), CMapTestAccess::Picture(map, false));
    const SPicture picture = CMapTestAccess::Picture(map, true);
    const SMapBox box{double(state.left), double(state.bottom), double(state.right), double(state.top)};
    double heights[5];
    FlightHeights(home.height, FrameCloseUp(box, picture).height, heights);
    std::vector<Ogre::Vector3> keys{Ogre::Vector3(home.x, home.y, heights[0]), Ogre::Vector3(home.x, home.y, heights[1])};
    // Centring takes the height as well as the box, so it is done anew for each key. Keys 0 and 1
    // stay over the overview's centre and differ in height alone.
    for (int key = 2; key < 5; ++key)
    {
        const SCameraPlace place = CentreInFreePart(box, heights[key], picture);
        keys.emplace_back(place.x, place.y, place.height);
    }
    return keys;
}

// Keys 1 and 2 of a state flight wander 0 to 399 units from the centre.
void ExpectWander(const SKey& key, float cx, float cy, float z)
{
    // Both ends of the range count, and the wander goes one way only, towards larger x and y. For
    // Ohio at (6100, 4050), x may lie from 6100 to 6499 and y from 4050 to 4449. The depth has no
    // random part and must match exactly.
    EXPECT_GE(key.x, cx);
    EXPECT_LE(key.x, cx + 399);
    EXPECT_GE(key.y, cy);
    EXPECT_LE(key.y, cy + 399);
    EXPECT_EQ(key.z, z);
}

// Drives the map by setting the tick count before each frame. The offsets given to FrameAt are
// milliseconds since kStart, not since the previous call, and have to rise from call to call,
// because the frames in between are counted on from the last offset.
class DisplayModeTest : public MapTest
{
protected:
    // Frames every 250 ms (the longest step a frame takes) since the last one, and one at
    // the given number of milliseconds after set-up.
    void FrameAt(DWORD milliseconds)
    {
        // The first call renders a single frame, however late it is. Later calls fill the gap:
        // from 6001 to 12002 there are 24 frames, at 6251, 6501 and so on up to 12001, then the
        // one asked for. Without them a single capped step would leave the flights far behind the
        // tick count.
        for (DWORD at = m_lastFrame + 250; m_rendered && at < milliseconds; at += 250)
        {
            SetTick(kStart + at);
            Map()->RenderFrame();
        }
        SetTick(kStart + milliseconds);
        Map()->RenderFrame();
        m_lastFrame = milliseconds;
        m_rendered = true;
    }
    int Mode() { return CMapTestAccess::DisplayMode(Map()); }
    std::vector<SKey> CameraKeys() { return Keys(CMapTestAccess::CameraTrack(Map())); }

private:
    DWORD m_lastFrame = 0;
    bool m_rendered = false;
};

} // namespace

// Follows one whole round of modes, 1, 3, 4, 5, 2, and then 3 again. A mode ends at the first
// frame more than 6000 ms after it began, and the next one counts from that frame. The changes
// therefore come 6001 ms apart: 6001, 12002, 18003, 24004 and 30005.
TEST_F(DisplayModeTest, TheCameraVisitsAStateTheOthersFallAwayAndReturnThenItFliesHome)
{
    auto data = MakeData({kKansas, kOhio, kMaine});
    Complete(Map(), data.Get());
    const Ogre::Vector3 centres[] = {{4200, 3150, 0}, {6100, 4050, 0}, {8050, 6050, 0}};
    const char* names[] = {"Kansas", "Ohio", "Maine"};
    const SStateFixture* fixtures[] = {&kKansas, &kOhio, &kMaine};

    // This is the first frame rendered, yet one millisecond later the mode changes, so mode 1 is
    // timed from set-up and not from the first frame.
    FrameAt(6000);
    EXPECT_EQ(Mode(), 1) << "no change at exactly 6000 ms";
    EXPECT_FALSE(PanelVisible());

    // Mode 3: down to a random state, its panel shown.
    FrameAt(6001);
    ASSERT_EQ(Mode(), 3);
    // The choice is random, so everything expected from here on is looked up by this index. The
    // two ASSERTs below keep it inside the arrays.
    int focus = CMapTestAccess::FocusIndex(Map());
    ASSERT_GE(focus, 0);
    ASSERT_LT(focus, 3);
    const Ogre::Vector3 s = centres[focus];
    EXPECT_EQ(CMapTestAccess::FocusNode(Map())->getPosition(), s);
    // Kept for mode 2, where the focus is gone and the same five keys are expected in reverse
    // order.
    const std::vector<Ogre::Vector3> down = FlightDown(Map(), *fixtures[focus]);
    ExpectKeys(CameraKeys(), down);
    EXPECT_TRUE(CMapTestAccess::CameraState(Map())->getEnabled());
    EXPECT_FALSE(CMapTestAccess::CameraState(Map())->getLoop());
    EXPECT_TRUE(PanelVisible());
    EXPECT_EQ(Caption("StateName"), names[focus]);

    // Mode 4: every other state falls away; the focused one stays.
    FrameAt(12002);
    ASSERT_EQ(Mode(), 4);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        std::vector<SKey> keys = Keys(EntityTrack(Map(), names[i]));
        if (i == focus)
        {
            EXPECT_TRUE(keys.empty());
            continue;
        }
        const Ogre::Vector3 c = centres[i];
        ASSERT_EQ(keys.size(), 5u);
        EXPECT_EQ(Ogre::Vector3(keys[0].x, keys[0].y, keys[0].z), c);
        ExpectWander(keys[1], c.x, c.y, -1000);
        ExpectWander(keys[2], c.x, c.y, -2000);
        EXPECT_EQ(Ogre::Vector3(keys[3].x, keys[3].y, keys[3].z), Ogre::Vector3(c.x, c.y, -2000));
        // The last key adds the focused state's centre to the state's own. With Kansas focused,
        // Ohio ends at (6100 + 4200 + 550, 4050 + 3150 + 850, -3500), which is (10850, 8050,
        // -3500).
        EXPECT_EQ(Ogre::Vector3(keys[4].x, keys[4].y, keys[4].z),
                  Ogre::Vector3(c.x + s.x + 550, c.y + s.y + 850, -3500));
    }
    // The frames of the mode run the 4-second flights to their ends.
    FrameAt(18002);
    ASSERT_EQ(Mode(), 4);
    for (int i = 0; i < 3; ++i)
    {
        if (i == focus)
            continue;
        SCOPED_TRACE(names[i]);
        std::vector<SKey> keys = Keys(EntityTrack(Map(), names[i]));
        ASSERT_EQ(keys.size(), 5u);
        EXPECT_TRUE(EntityState(Map(), names[i])->hasEnded());
        EXPECT_EQ(NodePosition(CMapTestAccess::Entities(Map())[i].Get()),
                  Ogre::Vector3(keys[4].x, keys[4].y, keys[4].z));
    }

    // Mode 5: they fly back from where the last frame left them.
    FrameAt(18003);
    ASSERT_EQ(Mode(), 5);
    for (int i = 0; i < 3; ++i)
    {
        if (i == focus)
            continue;
        SCOPED_TRACE(names[i]);
        const Ogre::Vector3 c = centres[i];
        std::vector<SKey> keys = Keys(EntityTrack(Map(), names[i]));
        ASSERT_EQ(keys.size(), 5u);
        EXPECT_EQ(Ogre::Vector3(keys[0].x, keys[0].y, keys[0].z),
                  Ogre::Vector3(c.x + s.x + 550, c.y + s.y + 850, -3500));
        // The depths run through the fall's in reverse, but the wandering does not move with them:
        // it is on keys 1 and 2 in both directions, and key 3 is centred in both.
        ExpectWander(keys[1], c.x, c.y, -2000);
        ExpectWander(keys[2], c.x, c.y, -2000);
        EXPECT_EQ(Ogre::Vector3(keys[3].x, keys[3].y, keys[3].z), Ogre::Vector3(c.x, c.y, -1000));
        EXPECT_EQ(Ogre::Vector3(keys[4].x, keys[4].y, keys[4].z), c);
    }
    EXPECT_TRUE(PanelVisible());
    // The last moment of mode 5. The loop checks the focused state too, which must not have moved
    // at all.
    FrameAt(24003);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NodePosition(CMapTestAccess::Entities(Map())[i].Get()), centres[i]) << names[i];

    // Mode 2: up and back over Kansas, panel hidden, nothing focused.
    FrameAt(24004);
    ASSERT_EQ(Mode(), 2);
    ExpectKeys(CameraKeys(), {down[4], down[3], down[2], down[1], down[0]});
    EXPECT_FALSE(PanelVisible());
    EXPECT_EQ(CMapTestAccess::FocusIndex(Map()), -1);
    EXPECT_EQ(CMapTestAccess::FocusNode(Map()), nullptr);
    // Still mode 2, 6000 ms after it began, so the flight home has had time to reach its last key.
    FrameAt(30004);
    EXPECT_TRUE(CMapTestAccess::CameraNode(Map())->getPosition().positionEquals(down[0], 0.01f));

    // Mode 1 never comes back.
    FrameAt(30005);
    EXPECT_EQ(Mode(), 3);
}

// Drawing that takes its time: the tick count moves on while the engine renders.
class CSlowRenderStep : public Ogre::FrameListener
{
public:
    explicit CSlowRenderStep(DWORD milliseconds) : m_milliseconds(milliseconds) {}
    // Ogre calls this once a frame's rendering commands are queued, before the buffers are
    // swapped, so the tick count moves in the middle of RenderFrame. Returning true keeps the
    // engine rendering.
    bool frameRenderingQueued(const Ogre::FrameEvent&) override
    {
        SetTick(Tick() + m_milliseconds);
        return true;
    }

private:
    DWORD m_milliseconds;
};

// Each frame costs 200 ms here, and the tick count moves only through the listener. The loop
// watches for a change of mode and then judges the mode just left by what was recorded after the
// frame before.
TEST_F(DisplayModeTest, WithSlowFramesEveryFlightEndsInsideItsModeAndModesStillLastSixSeconds)
{
    auto data = MakeData({kKansas, kOhio, kMaine});
    Complete(Map(), data.Get());
    Ogre::Root* root = CMapTestAccess::Root(Map());
    CSlowRenderStep slow(200);
    // Root keeps a bare pointer to this local object, so it has to be taken off before the test
    // returns. The checks up to that point are all EXPECTs, since a failing ASSERT would return
    // early and skip the removal.
    root->addFrameListener(&slow);

    // What the last frame of each mode left: did its camera flight and its state flights end?
    bool cameraEnded = false, statesEnded = false;
    int mode = Mode();
    DWORD modeStart = kStart;
    int changes = 0;
    while (Tick() < kStart + 50000)
    {
        // Read before rendering, because the listener moves the tick count during the call. A
        // mode's start is dated by the beginning of the frame that brought it in.
        const DWORD frameStart = Tick();
        Map()->RenderFrame();
        if (Mode() != mode)
        {
            SCOPED_TRACE(::testing::Message() << "leaving mode " << mode << " at +" << frameStart - kStart << " ms");
            if (changes > 0) // mode 1 began before the first frame
            {
                // With frames 200 ms apart, 6000 ms is not yet enough and the next frame, at 6200
                // ms, makes the change.
                EXPECT_GT(frameStart - modeStart, 6000u);
                EXPECT_LE(frameStart - modeStart, 6200u);
            }
            if (mode == 3 || mode == 2)
            {
                EXPECT_TRUE(cameraEnded) << "the camera was still flying";
            }
            if (mode == 4 || mode == 5)
            {
                EXPECT_TRUE(statesEnded) << "the states were still flying";
            }
            mode = Mode();
            modeStart = frameStart;
            ++changes;
        }
        // Recorded after the check above, so when a later frame changes the mode these still
        // describe the last frame of the old one. Moved before the check, they would describe the
        // new mode's flights.
        cameraEnded = CMapTestAccess::CameraState(Map())->hasEnded();
        statesEnded = true;
        for (const char* name : {"Kansas", "Ohio", "Maine"})
        {
            Ogre::AnimationState* state = EntityState(Map(), name);
            // A state that is not flying, such as the focused one, has its animation disabled and
            // counts as ended.
            statesEnded &= !state->getEnabled() || state->hasEnded();
        }
    }
    root->removeFrameListener(&slow);
    // Eight modes of 6200 ms take 49600 ms, just inside the 50000 ms of the loop.
    EXPECT_GE(changes, 8); // 1 -> 3 -> 4 -> 5 -> 2 -> 3 -> 4 -> 5 -> 2
}

// A round is four modes of 6001 ms, or 24004 ms, so the same offsets serve both cycles, although
// the first starts from mode 1 and the second from mode 2.
TEST_F(DisplayModeTest, ASingleStateIsAlwaysChosenAndNothingElseMoves)
{
    auto data = MakeData({kKansas});
    Complete(Map(), data.Get());
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        FrameAt(24004 * cycle + 6001);
        EXPECT_EQ(CMapTestAccess::FocusIndex(Map()), 0);
        FrameAt(24004 * cycle + 12002);
        FrameAt(24004 * cycle + 18003);
        // Mode 5 has begun by now and mode 4 is over. The only state is the focused one, so
        // neither gave it a flight.
        EXPECT_EQ(EntityTrack(Map(), "Kansas")->getNumKeyFrames(), 0);
        FrameAt(24004 * cycle + 24004);
        EXPECT_EQ(Mode(), 2);
    }
    // Chosen twice in a row, it is shown again with the same captions.
    FrameAt(3 * 24004 - 6000);
    EXPECT_EQ(Caption("StateName"), "Kansas");
    EXPECT_EQ(Caption("StateVotes"), "6 Electoral Votes");
}

// Complete is not called, so there are no states at all. The modes still change by the clock,
// while focus, panel and camera stay as they were.
TEST_F(DisplayModeTest, WithoutStatesTheModesRunAndDoNothing)
{
    FrameAt(6001);
    EXPECT_EQ(Mode(), 3);
    EXPECT_EQ(CMapTestAccess::FocusIndex(Map()), -1);
    EXPECT_FALSE(PanelVisible());
    FrameAt(12002);
    FrameAt(18003);
    FrameAt(24004);
    EXPECT_EQ(Mode(), 2);
    EXPECT_TRUE(CameraKeys().empty());
    EXPECT_FALSE(CMapTestAccess::CameraState(Map())->getEnabled());
}

// The camera's flights, down and home alike, depend on Kansas being among the states. Choosing a
// state and showing its panel do not.
TEST_F(DisplayModeTest, WithoutKansasTheCameraStaysButThePanelStillShowsTheState)
{
    auto data = MakeData({kOhio, kMaine});
    Complete(Map(), data.Get());
    FrameAt(6001);
    ASSERT_EQ(Mode(), 3);
    EXPECT_GE(CMapTestAccess::FocusIndex(Map()), 0);
    EXPECT_TRUE(PanelVisible());
    EXPECT_TRUE(CameraKeys().empty());
    EXPECT_FALSE(CMapTestAccess::CameraState(Map())->getEnabled());
    FrameAt(12002);
    FrameAt(18003);
    FrameAt(24004);
    ASSERT_EQ(Mode(), 2);
    EXPECT_TRUE(CameraKeys().empty());
    EXPECT_FALSE(PanelVisible());
}

// The focus is chosen on entering mode 3. States that arrive after that leave it empty until the
// next round, and modes 4, 5 and 2 have to run without one.
TEST_F(DisplayModeTest, StatesArrivingAfterAnEmptyCloseUpAllFlyBackFromTheirPlaces)
{
    FrameAt(6001); // mode 3, nothing to show
    auto data = MakeData({kKansas, kOhio});
    Complete(Map(), data.Get());
    FrameAt(12002); // mode 4: nothing focused, nothing falls
    EXPECT_EQ(EntityTrack(Map(), "Ohio")->getNumKeyFrames(), 0);
    FrameAt(18003); // mode 5: every state takes the return flight from its resting place
    for (const SStateFixture* state : {&kKansas, &kOhio})
    {
        SCOPED_TRACE(state->name);
        std::vector<SKey> keys = Keys(EntityTrack(Map(), state->name));
        ASSERT_EQ(keys.size(), 5u);
        // The centre as left plus half the width: for Kansas 4000 + 400 / 2 = 4200, and likewise
        // 3000 + 300 / 2 = 3150 for y.
        const float cx = state->left + (state->right - state->left) / 2;
        const float cy = state->bottom + (state->top - state->bottom) / 2;
        EXPECT_EQ(Ogre::Vector3(keys[0].x, keys[0].y, keys[0].z), Ogre::Vector3(cx, cy, 0));
        EXPECT_EQ(keys[1].z, -2000);
        EXPECT_EQ(Ogre::Vector3(keys[4].x, keys[4].y, keys[4].z), Ogre::Vector3(cx, cy, 0));
    }
    // The flight home has no focused state to start from: the camera stays over Kansas.
    FrameAt(24004);
    ASSERT_EQ(Mode(), 2);
    EXPECT_EQ(CameraKeys().size(), 5u); // still the intro's, framed as its last key
    // The intro begins at 7/3 of the height it ends at, so a last key at 1500 would go with a
    // first at 3500.
    EXPECT_FLOAT_EQ(CameraKeys()[0].z, 3500 * CameraKeys()[4].z / 1500);
}

TEST_F(MapTest, TheStatePanelShowsTheStateBothSidesAndTheLead)
{
    // The lead is the difference of the two shares, under the leading side's name. In these rows a
    // lead of 9 or more stands alone, 7 adds "lean", 1 adds "toss-up", and equal shares give
    // "Tied".
    struct SCase
    {
        const char* name;
        int votes, democrat, republican;
        const char *democratName, *republicanName;
        const char *republicanCaption, *democratCaption, *votesCaption, *leadCaption;
        ECategory category;
    } cases[] = {
        {"Ohio", 17, 44, 53, "Harris", "Trump", "Trump 53%", "Harris 44%", "17 Electoral Votes", "Trump +9",
         ECategory::SafeRepublican},
        {"Delaware", 1, 56, 42, "", "", " 42%", " 56%", "1 Electoral Votes", "Democrat +14", ECategory::SafeDemocrat},
        {"Nuevo Le\xC3\xB3n", 0, 0, 100, "Ana", "B\xC3\xA9la", "B\xC3\xA9la 100%", "Ana 0%", "0 Electoral Votes",
         "B\xC3\xA9la +100", ECategory::SafeRepublican},
        {"Pennsylvania", 19, 48, 48, "Harris", "Trump", "Trump 48%", "Harris 48%", "19 Electoral Votes", "Tied",
         ECategory::Tied},
        {"Michigan", 15, 49, 48, "Harris", "Trump", "Trump 48%", "Harris 49%", "15 Electoral Votes",
         "Harris +1, toss-up", ECategory::TossUpDemocrat},
        {"Texas", 40, 44, 51, "Harris", "Trump", "Trump 51%", "Harris 44%", "40 Electoral Votes", "Trump +7, lean",
         ECategory::LeanRepublican},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the panel is filled, since the captions are put together from these names at
        // that moment.
        CMapTestAccess::SetSideNames(Map(), c.democratName, c.republicanName);
        SStateFixture fixture;
        fixture.name = c.name;
        fixture.votes = c.votes;
        fixture.democrat = c.democrat;
        fixture.republican = c.republican;
        CMapTestAccess::FillStatePanel(Map(), MakeState(fixture).Get());
        EXPECT_EQ(Caption("StateName"), c.name);
        EXPECT_EQ(Caption("RepublicanPolling"), c.republicanCaption);
        EXPECT_EQ(Caption("DemocratPolling"), c.democratCaption);
        EXPECT_EQ(Caption("StateVotes"), c.votesCaption);
        EXPECT_EQ(Caption("StateLead"), c.leadCaption);
        // The swatch beside the lead is in the map's colour for it.
        EXPECT_EQ(Ogre::OverlayManager::getSingleton().getOverlayElement("StateLeadSwatch")->getMaterialName(),
                  OverlayMaterialOf(c.category));
    }
}

TEST_F(MapTest, TheStatePanelShowsTheSourceInTwoLinesAtMost)
{
    // One character, but three bytes in UTF-8, so the checks below go by the string's size and not
    // by a single char.
    const std::string ellipsis = "\xE2\x80\xA6";
    struct SCase
    {
        const char* source;
        bool cut;
    } cases[] = {
        {"", false},
        {"Average of 27 polls, Sep 28 - Nov 3, 2024", false},
        {"Average of 2 polls, Oct 3 - Oct 29, 2024, blended 2:1 with the November 5, 2024 figures shifted by the "
         "polled states' swing, D+3.0",
         true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SStateFixture fixture;
        fixture.name = "Ohio";
        fixture.source = c.source;
        CMapTestAccess::FillStatePanel(Map(), MakeState(fixture).Get());
        std::string shown = Caption("StateSource");
        EXPECT_LE(std::count(shown.begin(), shown.end(), '\n'), 1);
        // The size test comes first because the subtraction is unsigned: for a caption shorter
        // than three bytes it would wrap round, and compare would throw.
        const bool cut = shown.size() >= ellipsis.size() && shown.compare(shown.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
        EXPECT_EQ(cut, c.cut) << shown;
        // Shown from its start, broken at a space.
        if (cut)
            shown.resize(shown.size() - ellipsis.size());
        // A line break stands where the source has a space, so swapping it back keeps the length
        // and lets the text be compared with the source's beginning.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_EQ(std::string(c.source).substr(0, shown.size()), shown);
        if (!cut)
        {
            // The comparison above accepts any beginning of the source, so a text shortened
            // without an ellipsis would pass it. This one requires the whole.
            EXPECT_EQ(shown, c.source);
        }
    }
}
