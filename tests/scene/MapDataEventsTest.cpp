// The data events: the tally bar, the state entities with their materials and meshes, the
// home state with the intro flight, the light tracks, and the fallback to the local file.
#include "tests/scene/SceneFixture.h"

#include "data/loader/IData.h"
#include "platform/win32.h"
#include "tests/support/Watchdog.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreManualObject.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>

#include <chrono>
#include <set>
#include <thread>

using namespace support;

namespace
{

// A state that goes the given way; the rectangle keeps the states apart on the map.
SStateFixture Vote(const std::string& name, int democrat, int republican, int votes)
{
    // The counter lives as long as the process, so later tests go on where earlier ones stopped.
    // At 41 the square lands at left 200, bottom 200; squares of 150 on a pitch of 200 leave gaps
    // of 50, and places repeat after 1600 calls.
    static int next = 0;
    SStateFixture fixture;
    fixture.name = name;
    fixture.democrat = democrat;
    fixture.republican = republican;
    fixture.votes = votes;
    fixture.left = 200 * (next % 40);
    fixture.bottom = 200 * (next / 40 % 40);
    fixture.right = fixture.left + 150;
    fixture.top = fixture.bottom + 150;
    ++next;
    return fixture;
}

// One round of the tally test: the states that go in, and what the bar must show afterwards.
// Democratic bars run right from 75 and Republican ones left from -75, with the narrow wins
// outside the solid ones.
struct STallyCase
{
    const char* label;
    std::vector<SStateFixture> states;
    const char* democrats;   // expected caption; "=" for unchanged
    const char* republicans; // likewise
    const char* ties;        // likewise
    float democraticWidth;
    float barelyDemocraticLeft, barelyDemocraticWidth;
    float republicanWidth, republicanLeft;
    float barelyRepublicanLeft, barelyRepublicanWidth;
    // The tied panel starts one unit past the Democratic bars: 75 + 260 + 40 + 1 = 376 in the
    // worked example.
    float tiedWidth, tiedLeft; // -1: not touched
};

// Compared by address, not by text, so a case has to name this array; a literal "=" would count as
// an expected caption.
const char kUnchanged[] = "=";
// Put into the three labels before a round, so that a label the map leaves alone can be told from
// one it sets.
const char kSentinel[] = "(as before)";

} // namespace

TEST_F(MapTest, TheTallyBarAddsUpTheVotesOfEachSide)
{
    // In the worked example the solid Republican bar begins at -75 - 170 = -245 and the narrow one
    // at -245 - 30 = -275. The captions add both kinds of win: 260 + 40 = 300 and 170 + 30 = 200.
    const STallyCase cases[] = {
        {"worked example",
         {Vote("D solid", 60, 30, 260), Vote("D narrow", 50, 45, 40), Vote("R solid", 30, 60, 170),
          Vote("R narrow", 46, 50, 30), Vote("Tied", 45, 45, 38)},
         "Harris 300", "200 Trump", "38",
         260, 335, 40, 170, -245, -275, 30, 38, 376},
        {"a lead of 8 is not narrow, 7 is; no ties leaves the tied panel alone",
         {Vote("D by 8", 58, 50, 10), Vote("D by 7", 57, 50, 5), Vote("R by 8", 40, 48, 20),
          Vote("R by 7", 41, 48, 4)},
         kUnchanged, kUnchanged, kUnchanged,
         10, 85, 5, 20, -95, -99, 4, -1, -1},
        {"130 and 20 keep their labels, 131 sets it; small ties still size the panel",
         {Vote("D", 70, 20, 130), Vote("R", 20, 70, 131), Vote("T", 40, 40, 20)},
         kUnchanged, "131 Trump", kUnchanged,
         130, 205, 0, 131, -206, -206, 0, 20, 206},
        {"131 Democrat votes and 21 tied set their labels",
         {Vote("D", 70, 20, 131), Vote("R", 20, 70, 130), Vote("T", 40, 40, 21)},
         "Harris 131", kUnchanged, "21",
         131, 206, 0, 130, -205, -205, 0, 21, 207},
        {"no states: labels stay, bars empty", {}, kUnchanged, kUnchanged, kUnchanged,
         0, 75, 0, 0, -75, -75, 0, -1, -1},
    };
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    int round = 0;
    for (const STallyCase& test : cases)
    {
        SCOPED_TRACE(test.label);
        for (const char* label : {"Democrats", "Republicans", "Ties"})
            overlays.getOverlayElement(label)->setCaption(kSentinel);
        // No vote count gives -1, so a panel that was left alone can be told from one sized to 0.
        overlays.getOverlayElement("TiedPanel")->setWidth(-1);
        overlays.getOverlayElement("TiedPanel")->setLeft(-1);
        // Emptied so that the size check at the end of the round counts this round's entities
        // alone.
        CMapTestAccess::Entities(Map()).clear();

        auto data = MakeData(test.states);
        // The round number makes each date different, so one left over from the round before would
        // fail. The escape \xA9 ends before the t because t is no hex digit.
        data->date = "Round " + std::to_string(++round) + " \xC3\xA9t\xC3\xA9"; // UTF-8 survives
        Complete(Map(), data.Get());

        EXPECT_EQ(Caption("Democrats"), test.democrats == kUnchanged ? kSentinel : test.democrats);
        EXPECT_EQ(Caption("Republicans"), test.republicans == kUnchanged ? kSentinel : test.republicans);
        EXPECT_EQ(Caption("Ties"), test.ties == kUnchanged ? kSentinel : test.ties);
        EXPECT_EQ(Width("DemocraticBarPanel"), test.democraticWidth);
        EXPECT_EQ(Left("DemocraticBarPanel"), 75); // the overlay's own
        EXPECT_EQ(Left("BarelyDemocraticBarPanel"), test.barelyDemocraticLeft);
        EXPECT_EQ(Width("BarelyDemocraticBarPanel"), test.barelyDemocraticWidth);
        EXPECT_EQ(Width("RepublicanBarPanel"), test.republicanWidth);
        EXPECT_EQ(Left("RepublicanBarPanel"), test.republicanLeft);
        EXPECT_EQ(Left("BarelyRepublicanBarPanel"), test.barelyRepublicanLeft);
        EXPECT_EQ(Width("BarelyRepublicanBarPanel"), test.barelyRepublicanWidth);
        EXPECT_EQ(Width("TiedPanel"), test.tiedWidth);
        EXPECT_EQ(Left("TiedPanel"), test.tiedLeft);
        EXPECT_EQ(Caption("Date"), data->date);
        EXPECT_EQ(CMapTestAccess::Entities(Map()).size(), test.states.size());
    }
}

TEST_F(MapTest, AStateWhoseEntityFailsIsLoggedLeftOutAndStillCounted)
{
    // A good state goes in first, then three records that are each broken in another way. The
    // tally must not depend on whether an entity could be made.
    auto data = MakeData({Vote("Fine", 60, 30, 100)});
    // Texture size 0 fails the mesh; a triangle past the last point must never reach the engine.
    data->states.push_back(MakeRecord("No Texture", 60, 30, 12, {{0, 0}, {9, 0}, {9, 9}}, {{0, 0}, {1, 0}, {1, 1}},
                                      {{0, 1, 2}}, 0, 64));
    // Three points have the indices 0 to 2, so 3 is the first one past the end.
    data->states.push_back(MakeRecord("Bad Triangle", 60, 30, 7, {{0, 0}, {9, 0}, {9, 9}}, {{0, 0}, {1, 0}, {1, 1}},
                                      {{0, 1, 3}}, 64, 64));
    // Three outline points but two texture points: the third corner has none to use.
    data->states.push_back(MakeRecord("Few Texture Points", 30, 60, 5, {{0, 0}, {9, 0}, {9, 9}}, {{0, 0}, {1, 0}},
                                      {{0, 1, 2}}, 64, 64));
    Complete(Map(), data.Get());

    EXPECT_EQ(CMapTestAccess::Entities(Map()).size(), 1u);
    std::vector<std::string> lines = LogLines();
    EXPECT_GE(FindLine(lines, "CStateEntity - Failed to get texture size 0 64"), 0);
    // Exactly one line for each, which also shows that a failure does not stop the states after
    // it.
    for (const char* name : {"No Texture", "Bad Triangle", "Few Texture Points"})
        EXPECT_EQ(CountLines(lines, std::string("CMap - Failed to create state entity ") + name), 1) << name;
    EXPECT_EQ(Width("DemocraticBarPanel"), 100 + 12 + 7);
    EXPECT_EQ(Width("RepublicanBarPanel"), 5);
    // The failed states left nothing attached: only the fine one is drawn.
    int attached = 0;
    // With position 0, rfind can match only at the start of the name, so this counts attached
    // objects whose names do not begin with "Fine::".
    for (const auto& object : SceneManager(Map())->getMovableObjects("ManualObject"))
        attached += object.second->isAttached() && object.first.rfind("Fine::", 0) != 0;
    EXPECT_EQ(attached, 0);
}

// The higher figure picks the colour, even by a single point: 50 to 51 gives red, 51 to 50 blue
// and 47 to 47 purple. Material names carry underscores where the state's name has spaces.
TEST_F(MapTest, EachStateIsDrawnWithTheMaterialOfItsLeaderAtItsCentre)
{
    struct SCase
    {
        SStateFixture state;
        const char* material;
    } cases[] = {
        {{"New York", 60, 35, 28, 1000, 2000, 1201, 2101}, "BlueStateNew_York"},
        {{"Texas", 42, 56, 40, 3000, 500, 3400, 900}, "RedStateTexas"},
        {{"North Dakota", 47, 47, 3, 50, 60, 70, 80}, "PurpleStateNorth_Dakota"},
        {{"New Hampshire", 50, 51, 4, 10, 10, 20, 20}, "RedStateNew_Hampshire"},
        {{"Rhode Island", 51, 50, 4, 10, 10, 20, 20}, "BlueStateRhode_Island"},
    };
    auto data = MakeData({});
    for (const SCase& c : cases)
        data->states.push_back(MakeState(c.state));
    Complete(Map(), data.Get());
    auto& entities = CMapTestAccess::Entities(Map());
    // The loop below pairs entities, cases and records by index, so the counts must agree and the
    // entities must keep the order of the records.
    ASSERT_EQ(entities.size(), std::size(cases));

    for (size_t i = 0; i < entities.size(); ++i)
    {
        const SStateFixture& s = cases[i].state;
        SCOPED_TRACE(s.name);
        Ogre::SceneNode* node = nullptr;
        ASSERT_EQ(entities[i]->GetSceneNode(&node), S_OK);
        int cx = 0, cy = 0;
        entities[i]->GetCenterX(&cx);
        entities[i]->GetCenterY(&cy);
        // Integer division drops the half: New York, from 1000 to 1201, gets 1000 + 201 / 2 =
        // 1100, and its box then runs from -100 to 101 around the node.
        EXPECT_EQ(cx, s.left + (s.right - s.left) / 2);
        EXPECT_EQ(cy, s.bottom + (s.top - s.bottom) / 2);
        EXPECT_EQ(node->getPosition(), Ogre::Vector3(cx, cy, 0));
        EXPECT_EQ(node->getParentSceneNode(), SceneManager(Map())->getRootSceneNode());

        // The polygon first; its outline and mark after it, and its name where the texture
        // points map the state onto the picture with one scale (here: the squares).
        const bool named = s.right - s.left == s.top - s.bottom;
        // New York, 201 by 101, is the one case without a name and has three objects; the other
        // four are squares and have four. The polygon must stay at index 0, where the next step
        // looks for it.
        ASSERT_EQ(node->numAttachedObjects(), named ? 4 : 3);
        auto* mesh = dynamic_cast<Ogre::ManualObject*>(node->getAttachedObject(0));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getName().substr(0, s.name.size() + 2), s.name + "::"); // spaces kept
        // Each part is called after the mesh with a suffix. Looking up an absent name makes the
        // engine throw rather than return null.
        for (const char* part : {"::outline", "::mark"})
            EXPECT_EQ(node->getAttachedObject(mesh->getName() + part)->getName(), mesh->getName() + part);
        if (named)
        {
            EXPECT_EQ(node->getAttachedObject(mesh->getName() + "::label")->getBoundingBox(), mesh->getBoundingBox());
        }
        ASSERT_EQ(mesh->getSections().size(), 1u);
        Ogre::ManualObject::ManualObjectSection* section = mesh->getSections()[0];
        EXPECT_EQ(section->getMaterialName(), cases[i].material);
        // A rectangle has four shared corners and two triangles of three indices each.
        EXPECT_EQ(section->getRenderOperation()->vertexData->vertexCount, 4u);
        EXPECT_EQ(section->getRenderOperation()->indexData->indexCount, 6u);
        // Vertices relative to the centre, in the plane z = 0.
        const Ogre::AxisAlignedBox& box = mesh->getBoundingBox();
        EXPECT_EQ(box.getMinimum(), Ogre::Vector3(s.left - cx, s.bottom - cy, 0));
        EXPECT_EQ(box.getMaximum(), Ogre::Vector3(s.right - cx, s.top - cy, 0));

        Ogre::NodeAnimationTrack* track = EntityTrack(Map(), s.name);
        ASSERT_NE(track, nullptr);
        // The flight moves the state's own node. Creating the entity builds the track but leaves
        // its animation switched off.
        EXPECT_EQ(track->getAssociatedNode(), node);
        EXPECT_EQ(track->getParent()->getLength(), 4);
        EXPECT_EQ(track->getParent()->getInterpolationMode(), Ogre::Animation::IM_SPLINE);
        EXPECT_FALSE(EntityState(Map(), s.name)->getEnabled());

        // A null out pointer is refused. Otherwise the entity hands out the very record it was
        // made from with a reference for the caller, hence the Release at the end.
        IStateData* record = nullptr;
        EXPECT_EQ(entities[i]->GetStateData(nullptr), E_POINTER);
        ASSERT_EQ(entities[i]->GetStateData(&record), S_OK);
        EXPECT_EQ(record, data->states[i].Get());
        record->Release();
    }
}

// The first frame with the states draws them in their colours at once: no state texture is
// read or decoded on the window thread then (the engine would do it for every state in that
// frame); the decoded pictures take the placeholders' place one a frame.
TEST_F(MapTest, TheStatesShowAtOnceAndTheirTexturesArriveOneAFrame)
{
    const std::vector<std::string> names = {"Texas", "Ohio", "Maine", "Kansas"};
    auto data = MakeData({});
    for (const std::string& name : names)
        data->states.push_back(MakeState(Vote(name, 40, 55, 10)));
    Complete(Map(), data.Get());
    ASSERT_EQ(CMapTestAccess::Entities(Map()).size(), names.size());

    // Loaded textures with their own pictures (a placeholder is a single texel).
    auto pictures = [&] {
        // The lambda returns a count, so it uses EXPECT: the ASSERT macros need a function that
        // returns void. Every texture must be loaded whenever this is asked, be it a placeholder
        // or a picture, but only those wider than one texel are counted.
        size_t count = 0;
        for (const std::string& name : names)
        {
            auto texture = Ogre::TextureManager::getSingleton().getByName(name + ".png", "General");
            EXPECT_TRUE(texture && texture->isLoaded()) << name;
            count += texture && texture->isLoaded() && texture->getWidth() > 1;
        }
        return count;
    };
    Map()->RenderFrame();
    size_t arrived = pictures();
    EXPECT_LE(arrived, 1u);
    // The loop below ends only when no texture is pending and has no limit of its own, hence the
    // watchdog.
    support::CWatchdog watchdog(60);
    while (CMapTestAccess::TexturesPending(Map()))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Map()->RenderFrame();
        // Compared with the frame before: counts of 1, 1, 2 pass, while a jump from 1 to 3 fails.
        // A frame that brings no new picture is fine.
        size_t now = pictures();
        EXPECT_LE(now, arrived + 1) << "more than one picture in a frame";
        arrived = now;
    }
    Map()->RenderFrame();
    EXPECT_EQ(pictures(), names.size());
}

// The box starts with left and bottom at 10000 and right and top at 0, and the points then move
// its sides. With no points the centre is 10000 + (0 - 10000) / 2 = 5000. From 3 to 8 it is 3 + 5
// / 2 = 5. Points between -10 and -4 never lift right above its starting 0, so the centre is -10 +
// 10 / 2 = -5.
TEST_F(MapTest, TheBoundingBoxAndCentreFollowTheOutline)
{
    struct SCase
    {
        const char* label;
        std::vector<std::pair<int, int>> points;
        int cx, cy;
        const char* line;
    } cases[] = {
        {"no points", {}, 5000, 5000, "CStateEntity - center at 5000 5000, l:10000,b:10000,r:0,t:0"},
        {"odd width truncates", {{3, 0}, {8, 10}, {3, 10}}, 5, 5, "CStateEntity - center at 5 5, l:3,b:0,r:8,t:10"},
        {"negative x keeps right at 0", {{-10, 5}, {-4, 9}, {-6, 1}}, -5, 5,
         "CStateEntity - center at -5 5, l:-10,b:1,r:0,t:9"},
    };
    Ogre::Root* root = CMapTestAccess::Root(Map());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // One texture point for each outline point, since too few would fail the entity. Their
        // values play no part in the box or the centre.
        std::vector<std::pair<int, int>> tex(c.points.size(), {0, 0});
        std::vector<std::vector<int>> triangles;
        // Without points there is no index a triangle could name, so the empty case gets none; its
        // creation must succeed all the same.
        if (c.points.size() == 3)
            triangles.push_back({0, 1, 2});
        auto record = MakeRecord("Shape", 50, 40, 3, c.points, tex, triangles, 64, 64);
        Simple::CRefPtr<IStateEntity> entity;
        ASSERT_EQ(CreateStateEntity(root, record.Get(), entity.Receive()), S_OK);
        int cx = 0, cy = 0;
        entity->GetCenterX(&cx);
        entity->GetCenterY(&cy);
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        EXPECT_EQ(NodePosition(entity.Get()), Ogre::Vector3(c.cx, c.cy, 0));
        EXPECT_GE(FindLine(LogLines(), c.line), 0);
    }
}

// The engine refuses a second object or animation of the same name in one scene manager, so each
// creation needs names of its own even when the record is the same.
TEST_F(MapTest, CreatingAStateTwiceGivesTwoSetsOfEngineObjects)
{
    auto record = MakeState({"Twice"});
    Simple::CRefPtr<IStateEntity> first, second;
    ASSERT_EQ(CreateStateEntity(CMapTestAccess::Root(Map()), record.Get(), first.Receive()), S_OK);
    ASSERT_EQ(CreateStateEntity(CMapTestAccess::Root(Map()), record.Get(), second.Receive()), S_OK);
    Ogre::SceneNode *a = nullptr, *b = nullptr;
    first->GetSceneNode(&a);
    second->GetSceneNode(&b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->getAttachedObject(0)->getName(), b->getAttachedObject(0)->getName());
    int animations = 0;
    for (const auto& animation : SceneManager(Map())->getAnimations())
        animations += animation.first.rfind("track_Twice::", 0) == 0;
    EXPECT_EQ(animations, 2);

    // Releasing an entity leaves its polygon in the scene.
    first.Reset();
    // The node pointer is used here after its entity was released, so the node must live on in the
    // scene too.
    EXPECT_TRUE(a->getAttachedObject(0)->isAttached());
    // A failed creation leaves the out pointer alone.
    IStateEntity* untouched = nullptr;
    EXPECT_EQ(CreateStateEntity(CMapTestAccess::Root(Map()), nullptr, &untouched), E_POINTER);
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(MapTest, KansasAnchorsTheCameraWithTheIntroFlight)
{
    SStateFixture kansas{"Kansas", 40, 55, 6, 4000, 3000, 4400, 3300}; // centre (4200, 3150)
    auto data = MakeData({Vote("Ohio", 45, 52, 17), kansas, Vote("Maine", 53, 45, 4)});
    Complete(Map(), data.Get());

    Ogre::SceneNode* home = CMapTestAccess::HomeNode(Map());
    ASSERT_NE(home, nullptr);
    Ogre::SceneNode* kansasNode = nullptr;
    // Kansas is the second record and therefore the second entity.
    CMapTestAccess::Entities(Map())[1]->GetSceneNode(&kansasNode);
    EXPECT_EQ(home, kansasNode);
    // The described intro over the overview framed for the picture, scaled with it.
    const SCameraPlace view = FrameOverview(CMapTestAccess::MapBox(Map()), CMapTestAccess::Picture(Map(), false));
    // For an overview at height 1500 k is 1 and the heights below hold as written; at 1800 k is
    // 1.2, and the first key's 3500 becomes 4200.
    const float x = view.x, y = view.y, k = view.height / 1500;
    // Completion puts the node higher than the first key of its track, which is at 3500 * k.
    EXPECT_TRUE(CMapTestAccess::CameraNode(Map())->getPosition().positionEquals(Ogre::Vector3(x, y, 6000 * k), 0.01f));

    std::vector<SKey> keys = Keys(CMapTestAccess::CameraTrack(Map()));
    // Five keys, one second apart. Only y swings, by 100 * k to one side and then the other, and
    // the last key ends on the overview itself. That height is a double, which braces do not
    // narrow to float without the cast.
    const SKey expected[] = {{0, x, y, 3500 * k},
                             {1, x, y + 100 * k, 3000 * k},
                             {2, x, y, 2500 * k},
                             {3, x, y - 100 * k, 1800 * k},
                             {4, x, y, float(view.height)}};
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(keys[i].time, expected[i].time);
        EXPECT_TRUE(Ogre::Vector3(keys[i].x, keys[i].y, keys[i].z)
                        .positionEquals(Ogre::Vector3(expected[i].x, expected[i].y, expected[i].z), 0.01f))
            << "key " << i;
    }
    EXPECT_TRUE(CMapTestAccess::CameraState(Map())->getEnabled());
    EXPECT_FALSE(CMapTestAccess::CameraState(Map())->getLoop());

    // A second completion rebuilds the flights rather than doubling their keys.
    Complete(Map(), data.Get());
    // Appended keys would give 10 here and 102 for the light.
    EXPECT_EQ(Keys(CMapTestAccess::CameraTrack(Map())).size(), 5u);
    EXPECT_EQ(CMapTestAccess::LightTrack(Map(), 0)->getNumKeyFrames(), 51);
}

TEST_F(MapTest, OnlyAStateNamedExactlyKansasIsHome)
{
    // Different case or a trailing space is enough to miss. The three still become entities, but
    // without a home no camera flight is built and its animation stays off.
    auto data = MakeData({Vote("kansas", 40, 55, 6), Vote("Kansas ", 40, 55, 6), Vote("KANSAS", 40, 55, 6)});
    Complete(Map(), data.Get());
    EXPECT_EQ(CMapTestAccess::Entities(Map()).size(), 3u);
    EXPECT_EQ(CMapTestAccess::HomeNode(Map()), nullptr);
    EXPECT_EQ(CMapTestAccess::CameraTrack(Map())->getNumKeyFrames(), 0);
    EXPECT_FALSE(CMapTestAccess::CameraState(Map())->getEnabled());
}

TEST_F(MapTest, EachLightWandersOverTheStatesOncePerSecond)
{
    auto data = MakeData({Vote("A", 50, 40, 3), Vote("B", 40, 50, 3), Vote("C", 45, 45, 3)});
    Complete(Map(), data.Get());
    // The centres a light may stand over. The set compares floats exactly, so the keys must carry
    // the node positions unchanged.
    std::set<std::pair<float, float>> places;
    for (const auto& entity : CMapTestAccess::Entities(Map()))
    {
        Ogre::Vector3 p = NodePosition(entity.Get());
        places.insert({p.x, p.y});
    }
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        std::vector<SKey> keys = Keys(CMapTestAccess::LightTrack(Map(), i));
        ASSERT_EQ(keys.size(), 51u);
        // Both ends count, so times 0 to 50 make 51 keys. Which state a key picks is left open; it
        // only has to be one of the three.
        for (int t = 0; t <= 50; ++t)
        {
            EXPECT_EQ(keys[t].time, t);
            EXPECT_EQ(keys[t].z, 60);
            EXPECT_EQ(places.count({keys[t].x, keys[t].y}), 1u) << "key " << t;
        }
        EXPECT_TRUE(CMapTestAccess::LightState(Map(), i)->getEnabled());
        EXPECT_TRUE(CMapTestAccess::LightState(Map(), i)->getLoop());
    }
    // Outside the lights: refused, nothing changes.
    EXPECT_EQ(CMapTestAccess::BuildLightTrack(Map(), -1), E_FAIL);
    // The lights are numbered 0 to 7, so 8 is the first index past the end. The refusal must leave
    // the last light's keys as they were.
    EXPECT_EQ(CMapTestAccess::BuildLightTrack(Map(), 8), E_FAIL);
    EXPECT_EQ(CMapTestAccess::LightTrack(Map(), 7)->getNumKeyFrames(), 51);
}

TEST_F(MapTest, WithoutStatesTheLightsStayAndNoFlightIsBuilt)
{
    auto data = MakeData({});
    Complete(Map(), data.Get());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(CMapTestAccess::LightTrack(Map(), i)->getNumKeyFrames(), 0);
        EXPECT_FALSE(CMapTestAccess::LightState(Map(), i)->getEnabled());
    }
    // Light 0 exists, but without states it has nowhere to go, so the call fails just as it does
    // for a bad index.
    EXPECT_EQ(CMapTestAccess::BuildLightTrack(Map(), 0), E_FAIL);
    EXPECT_EQ(CMapTestAccess::CameraTrack(Map())->getNumKeyFrames(), 0);
    // A frame must still be drawn while the light and camera tracks are empty.
    Map()->RenderFrame();
}

TEST_F(MapTest, AnOverlayElementMissingFromTheResourceIsLoggedNotThrown)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    // The first two are used when the data completes, the third when the state panel is filled, so
    // both paths meet a missing element.
    for (const char* name : {"Date", "DemocraticBarPanel", "StateVotes"})
    {
        Ogre::OverlayElement* element = overlays.getOverlayElement(name);
        element->getParent()->removeChild(name);
        overlays.destroyOverlayElement(name);
    }
    auto data = MakeData({Vote("D", 70, 20, 200), Vote("R", 20, 70, 150)});
    ASSERT_NO_THROW(Complete(Map(), data.Get()));
    // What comes after a missing element is still set, so each failure has to be caught on its own
    // and must not end the whole update. With 200 votes the label is over its limit of 130.
    EXPECT_EQ(Caption("Democrats"), "Harris 200");
    EXPECT_EQ(Width("RepublicanBarPanel"), 150);
    ASSERT_NO_THROW(CMapTestAccess::FillStatePanel(Map(), data->states[0].Get()));
    EXPECT_EQ(Caption("StateName"), "D");
    std::vector<std::string> lines = LogLines();
    // One line for each of the three removed elements.
    EXPECT_EQ(CountLines(lines, "CMap - An exception has occured : "), 3);
    Map()->RenderFrame();
}

TEST_F(MapTest, StateReadyIsLogged)
{
    // Called directly, with no data loaded: the log line needs nothing but the name.
    CMapTestAccess::Of(Map()).OnStateReady("New Mexico");
    EXPECT_GE(FindLine(LogLines(), "CMap - State New Mexico is ready"), 0);
}

TEST_F(MapTest, AFailedDownloadFallsBackToTheLocalFile)
{
    support::CWatchdog watchdog(60);
    // This state is here to show that the failure empties the list at once. The wait further down
    // relies on that, as it ends when the list fills again.
    auto stale = MakeData({Vote("Stale", 50, 40, 3)});
    Complete(Map(), stale.Get());
    ASSERT_EQ(CMapTestAccess::Entities(Map()).size(), 1u);

    CMapTestAccess::Of(Map()).OnThreadFailed();
    // The failed loader is kept (its own message handling is still on the stack).
    EXPECT_EQ(CMapTestAccess::FailedData(Map()), static_cast<IData*>(stale.Get()));
    // A loader is in place again when the call returns, while the failed one is still held beside
    // it.
    EXPECT_NE(CMapTestAccess::Data(Map()), nullptr);
    EXPECT_TRUE(CMapTestAccess::Entities(Map()).empty());
    EXPECT_GE(FindLine(LogLines(), "HTTP Failed - Reading local Votescape.xml"), 0);

    // The file loader's events arrive through this thread's message loop.
    MSG message;
    // The null window takes messages for any window of this thread. PeekMessageW does not wait, so
    // the loop sleeps briefly when there is nothing to dispatch.
    while (CMapTestAccess::Entities(Map()).empty())
    {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::string> lines = LogLines();
    int states = CountLines(lines, "CMap - State ");
    // The states are logged one by one as they become ready, but the entities come together: the
    // loop stops as soon as there are any, and their number must already match.
    EXPECT_EQ(states, 51);
    EXPECT_EQ((int)CMapTestAccess::Entities(Map()).size(), states);
    EXPECT_EQ(CountLines(lines, "CMap - Failed to create state entity"), 0);
    // So the local file has to hold a state named exactly Kansas.
    EXPECT_NE(CMapTestAccess::HomeNode(Map()), nullptr);
}

TEST(MapDataEvents, AMissingLocalFileIsLogged)
{
    SetTick(100000);
    SMapFiles files;
    // The path must be set before the map is made, so this test builds its own window and map
    // instead of using the fixture's.
    files.data = AppDataFile("missing/Votescape.xml");
    CTestWindow window(320, 240);
    IMap* map = nullptr;
    ASSERT_EQ(CreateTestMap(window.Get(), 320, 240, &map, files), S_OK);
    CMapTestAccess::Of(map).OnThreadFailed();
    // Read straight after the call, with no messages dispatched in between, so a missing file has
    // to be reported before OnThreadFailed returns.
    std::vector<std::string> lines = LogLines();
    EXPECT_GE(FindLine(lines, "HTTP Failed - Reading local Votescape.xml"), 0);
    EXPECT_GE(FindLine(lines, "Failed Reading local Votescape.xml"), 0);
    EXPECT_TRUE(CMapTestAccess::Entities(map).empty());
    // No fixture releases this map. It goes before its window, which lasts until the end of the
    // scope.
    map->Release();
}
