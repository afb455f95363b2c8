// A document the feed brings while the saver runs, shown on the map already built: the states
// whose leader changed in their new colour, their new records (for the panel), the tally and
// its labels, the date; a map that had nothing to draw is built from it.
#include "tests/scene/SceneFixture.h"

#include "data/loader/IData.h"
#include "scene/Palette.h"
#include "scene/StateEntity.h"

#include <OgreManualObject.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>
#include <OgreSceneNode.h>

#include <cmath>

using namespace support;

namespace
{

SStateFixture State(const std::string& name, int democrat, int republican, int votes, int left)
{
    SStateFixture fixture;
    fixture.name = name;
    fixture.democrat = democrat;
    fixture.republican = republican;
    fixture.votes = votes;
    fixture.left = left;
    fixture.right = left + 100;
    return fixture;
}

std::string Material(IStateEntity* entity)
{
    Ogre::SceneNode* node = nullptr;
    entity->GetSceneNode(&node);
    auto* mesh = dynamic_cast<Ogre::ManualObject*>(node->getAttachedObject(0));
    return mesh->getSections()[0]->getMaterialName();
}

// The fill's colour (unlit) and brightness as the state's program is given them.
Ogre::Vector4 FillParameter(IStateEntity* entity, size_t parameter)
{
    Ogre::SceneNode* node = nullptr;
    entity->GetSceneNode(&node);
    auto* mesh = dynamic_cast<Ogre::ManualObject*>(node->getAttachedObject(0));
    return mesh->getSections()[0]->getCustomParameter(parameter);
}

} // namespace

// A state whose figures changed moves to its new colour over a second and a half, with a pulse
// of brightness halfway; a state whose figures stayed keeps its look.
TEST_F(MapTest, AChangedStateCrossFadesToItsNewColourWithAPulse)
{
    auto first = MakeData({State("Ohio", 47, 48, 17, 0), State("Iowa", 45, 51, 6, 200)});
    Complete(Map(), first.Get());
    auto& entities = CMapTestAccess::Entities(Map());
    ASSERT_EQ(entities.size(), 2u);
    IStateEntity* ohio = entities[0].Get();
    IStateEntity* iowa = entities[1].Get();
    const SRgb before = LookOf(CategoryOf(47, 48)).fill, after = LookOf(CategoryOf(55, 40)).fill;
    auto fill = [](IStateEntity* entity) { return FillParameter(entity, CStateEntity::kFillParameter); };
    auto brightness = [](IStateEntity* entity) { return FillParameter(entity, CStateEntity::kLookParameter).x; };

    auto second = MakeData({State("Ohio", 55, 40, 17, 0), State("Iowa", 45, 51, 6, 200)});
    CMapTestAccess::Of(Map()).OnStatesChanged(second.Get());
    EXPECT_FLOAT_EQ(fill(ohio).x, before.r); // nothing jumps
    ohio->Update(0.75f);
    iowa->Update(0.75f);
    EXPECT_GT(std::fabs(fill(ohio).x - before.r), 0.01f);
    EXPECT_GT(std::fabs(fill(ohio).x - after.r), 0.01f);
    EXPECT_GT(brightness(ohio), 1.3f);
    EXPECT_FLOAT_EQ(brightness(iowa), 1.0f);
    ohio->Update(1.0f);
    EXPECT_FLOAT_EQ(fill(ohio).x, after.r);
    EXPECT_FLOAT_EQ(fill(ohio).y, after.g);
    EXPECT_FLOAT_EQ(fill(ohio).z, after.b);
    EXPECT_FLOAT_EQ(brightness(ohio), 1.0f);
}

TEST_F(MapTest, AChangedDocumentIsShownOnTheMapAlreadyBuilt)
{
    auto first = MakeData({State("Ohio", 47, 48, 200, 0), State("Iowa", 45, 51, 6, 200), State("Utah", 60, 30, 150, 400)});
    Complete(Map(), first.Get());
    auto& entities = CMapTestAccess::Entities(Map());
    ASSERT_EQ(entities.size(), 3u);
    std::vector<IStateEntity*> built;
    for (auto& entity : entities)
        built.push_back(entity.Get());
    EXPECT_EQ(Caption("Democrats"), "Harris 150");
    EXPECT_EQ(Caption("Republicans"), "206 Trump");

    // Ohio goes the other way; Iowa stays; Utah's lead shrinks. Trump's total falls to 6.
    auto second = MakeData({State("Ohio", 49, 46, 200, 0), State("Iowa", 45, 51, 6, 200), State("Utah", 55, 40, 150, 400)});
    second->date = "November 4";
    CMapTestAccess::Of(Map()).OnStatesChanged(second.Get());

    ASSERT_EQ(entities.size(), 3u);
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_EQ(entities[i].Get(), built[i]) << "the map is not built again";
    EXPECT_EQ(Material(entities[0].Get()), "BlueStateOhio");
    EXPECT_EQ(Material(entities[1].Get()), "RedStateIowa");
    for (size_t i = 0; i < entities.size(); ++i)
    {
        IStateData* record = nullptr;
        ASSERT_EQ(entities[i]->GetStateData(&record), S_OK);
        EXPECT_EQ(record, second->states[i].Get()); // the panel shows the new figures
        record->Release();
    }
    EXPECT_EQ(Caption("Date"), "November 4");
    EXPECT_EQ(Caption("Democrats"), "Harris 350");
    EXPECT_EQ(Caption("Republicans"), "Republicans"); // 6 is under the label's threshold: no stale 206
    // The bar's parts slide there: from where they were, through the way, to the new widths.
    auto republicans = [] { return Width("RepublicanBarPanel") + Width("BarelyRepublicanBarPanel"); };
    EXPECT_EQ(republicans(), 206);
    CMapTestAccess::SlideTally(Map(), 0.75f);
    EXPECT_GT(republicans(), 6);
    EXPECT_LT(republicans(), 206);
    CMapTestAccess::SlideTally(Map(), 1.0f);
    EXPECT_EQ(republicans(), 6);
    EXPECT_EQ(Width("DemocraticBarPanel") + Width("BarelyDemocraticBarPanel"), 350);
}

// No local copy could be read and the first download failed: the feed's document, when it
// comes, has its geometry, and the map is built from it.
TEST_F(MapTest, AMapWithNothingDrawnIsBuiltFromTheFeedsDocument)
{
    auto data = MakeData({State("Ohio", 49, 46, 17, 0), State("Iowa", 45, 51, 6, 200)});
    CMapTestAccess::Of(Map()).OnStatesChanged(data.Get());
    EXPECT_EQ(CMapTestAccess::Entities(Map()).size(), 2u);
    IData* held = nullptr;
    ASSERT_EQ(Map()->GetData(&held), S_OK);
    EXPECT_EQ(held, data.Get());
    held->Release();
}

// The overlay's line on the figures' age: shown once no check has succeeded for 3 hours (or 3
// intervals, when longer), gone with the next success; never with refreshing off nor in the
// compact layout, and a failed start counts from the start.
TEST_F(MapTest, TheFiguresSayTheirAgeOnlyOnceChecksHaveFailedForHours)
{
    auto data = MakeData({State("Ohio", 49, 46, 17, 0)});
    Complete(Map(), data.Get());
    auto line = [] {
        Ogre::OverlayElement* element = Ogre::OverlayManager::getSingleton().getOverlayElement("NotUpdated");
        return element->isVisible() ? element->getCaption().asUTF8() : std::string("(hidden)");
    };
    CMap& map = CMapTestAccess::Of(Map());

    map.OnFeedChecked(false, 10 * 60 * 1000); // the first download failed
    const long long start = CMapTestAccess::LastConfirmed(Map());
    ASSERT_GT(start, 0);
    CMapTestAccess::ShowAge(Map(), start + 4 * 3600);
    EXPECT_EQ(line(), "(hidden)"); // the compact layout of a small window has no room for it
    CMapTestAccess::LayOut(Map(), 1024, 768);
    CMapTestAccess::ShowAge(Map(), start + 3 * 3600 - 1);
    EXPECT_EQ(line(), "(hidden)");
    CMapTestAccess::ShowAge(Map(), start + 3 * 3600);
    EXPECT_EQ(line().rfind("Not updated since ", 0), 0u) << line();

    map.OnFeedChecked(false, 10 * 60 * 1000); // failures keep the time of the last success
    EXPECT_EQ(CMapTestAccess::LastConfirmed(Map()), start);
    map.OnFeedChecked(true, 90 * 60 * 1000); // a success: gone, and 3 intervals of 90 minutes now
    EXPECT_EQ(line(), "(hidden)");
    const long long confirmed = CMapTestAccess::LastConfirmed(Map());
    CMapTestAccess::ShowAge(Map(), confirmed + 4 * 3600);
    EXPECT_EQ(line(), "(hidden)");
    CMapTestAccess::ShowAge(Map(), confirmed + 270 * 60);
    EXPECT_NE(line(), "(hidden)");

    map.OnFeedChecked(true, 0); // refreshing off: the figures never grow stale
    CMapTestAccess::ShowAge(Map(), confirmed + 48 * 3600);
    EXPECT_EQ(line(), "(hidden)");
}

// The panel of Maine or Nebraska lists its districts with their leads; another state's has none.
TEST_F(MapTest, ThePanelOfAStateWithDistrictsListsThem)
{
    auto data = MakeData({State("Maine", 52, 45, 4, 0), State("Ohio", 44, 52, 17, 200)});
    Complete(Map(), data.Get());
    Simple::CRefPtr<IStateData> maine = MakeState(State("Maine", 52, 45, 4, 0));
    SDistrict first{"ME-1", "", 60, 38, 1}, second{"ME-2", "", 45, 50, 1};
    auto* record = dynamic_cast<IStateData_Internal*>(maine.Get());
    ASSERT_NE(record, nullptr);
    record->AddDistrict(first);
    record->AddDistrict(second);

    CMapTestAccess::FillStatePanel(Map(), maine.Get());
    EXPECT_EQ(Caption("StateDistricts"), "ME-1: Harris +22\nME-2: Trump +5");
    // Longer names: the column moves off the wider figures and gives the sides by their letters.
    Ogre::OverlayElement* column = Ogre::OverlayManager::getSingleton().getOverlayElement("StateDistricts");
    const float left = column->getLeft();
    CMapTestAccess::SetSideNames(Map(), "Democratic Party", "Republican Party");
    CMapTestAccess::FillStatePanel(Map(), maine.Get());
    EXPECT_EQ(Caption("StateDistricts"), "ME-1: D+22\nME-2: R+5");
    EXPECT_GT(column->getLeft(), left);
    CMapTestAccess::FillStatePanel(Map(), data->states[1].Get());
    EXPECT_EQ(Caption("StateDistricts"), "");
}
