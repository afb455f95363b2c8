// CVector and CMap: growth, element policies, and the map checked against std::map.
#include "simple/Map.h"
#include "simple/Vector.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace
{

using Simple::CMap;
using Simple::CVector;
using Simple::SOwnedPtr;
using Simple::SValue;

// Counts live instances, so that a missing or double delete shows.
struct Tracked
{
    static int live;
    explicit Tracked(int v) : value(v) { ++live; }
    ~Tracked() { --live; }
    int value;
};
int Tracked::live = 0;

TEST(CVector, GrowsToTwiceTheNeededCountAtLeastSixteen)
{
    CVector<SValue<int>> v;
    EXPECT_EQ(v.GetCapacity(), 0);
    std::vector<std::pair<int, int>> seen; // (count after add, capacity)
    for (int i = 0; i < 80; ++i)
    {
        ASSERT_TRUE(v.Add(i));
        if (seen.empty() || seen.back().second != v.GetCapacity())
            seen.push_back({v.GetCount(), v.GetCapacity()});
    }
    std::vector<std::pair<int, int>> expected = {{1, 16}, {17, 34}, {35, 70}, {71, 142}};
    EXPECT_EQ(seen, expected);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(v[i], i);
}

TEST(CVector, RemovingDeletesOwnedElementsAndMovesTheRestDown)
{
    Tracked::live = 0;
    {
        CVector<SOwnedPtr<Tracked>> v;
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(v.Add(new Tracked(i)));
        v.RemoveAt(1, 2);
        EXPECT_EQ(Tracked::live, 4);
        ASSERT_EQ(v.GetCount(), 4);
        int expected[] = {0, 3, 4, 5};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i]->value, expected[i]);

        v.RemoveAt(3, 100); // clipped to the end
        v.RemoveAt(7);      // past the end: nothing
        v.RemoveAt(-1);
        EXPECT_EQ(v.GetCount(), 3);
        EXPECT_EQ(Tracked::live, 3);

        v.RemoveAll();
        EXPECT_EQ(Tracked::live, 0);
        EXPECT_EQ(v.GetCapacity(), 0);
        ASSERT_TRUE(v.Add(new Tracked(9)));
    }
    EXPECT_EQ(Tracked::live, 0); // the destructor deletes what is left
}

TEST(CMap, MatchesStdMapUnderRandomInsertAndRemove)
{
    std::mt19937 random(20240607);
    CMap<SValue<DWORD>, SValue<int>> map;
    std::map<DWORD, int> model;
    // Small keys force collisions and removals of present keys; the high ones check the
    // unsigned order.
    std::uniform_int_distribution<int> pick(0, 199);
    for (int step = 0; step < 6000; ++step)
    {
        DWORD key = DWORD(pick(random));
        if (key >= 190)
            key = 0xFFFFFF00u + key;
        if (random() % 3 != 0)
        {
            ASSERT_TRUE(map.SetAt(key, step));
            model[key] = step;
        }
        else
        {
            EXPECT_EQ(map.Remove(key), model.erase(key) == 1);
        }
        if (step % 50 == 0 || model.size() < 4)
        {
            ASSERT_TRUE(map.Validate()) << "step " << step;
            ASSERT_EQ(map.GetCount(), int(model.size()));
            auto it = model.begin();
            for (auto* node = map.GetFirst(); node; node = node->GetNext(), ++it)
            {
                ASSERT_NE(it, model.end());
                EXPECT_EQ(node->GetKey(), it->first);
                EXPECT_EQ(node->GetValue(), it->second);
            }
            EXPECT_EQ(it, model.end());
        }
    }
    for (auto& entry : model)
    {
        const int* value = map.Lookup(entry.first);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, entry.second);
    }
    EXPECT_EQ(map.Lookup(12345), nullptr);
}

TEST(CMap, SequentialKeysKeepTheTreeBalancedBothWays)
{
    CMap<SValue<unsigned>, SValue<unsigned>> map;
    for (unsigned i = 0; i < 1000; ++i)
        ASSERT_TRUE(map.SetAt(i, i));
    ASSERT_TRUE(map.Validate());
    EXPECT_EQ(map.GetLast()->GetKey(), 999u);
    EXPECT_EQ(map.GetLast()->GetPrev()->GetKey(), 998u);
    for (unsigned i = 0; i < 1000; i += 2)
        ASSERT_TRUE(map.Remove(i));
    ASSERT_TRUE(map.Validate());
    for (unsigned i = 999; i > 500; i -= 2)
        ASSERT_TRUE(map.Remove(i));
    ASSERT_TRUE(map.Validate());
    EXPECT_EQ(map.GetCount(), 250);
    EXPECT_EQ(map.GetFirst()->GetKey(), 1u);
}

TEST(CMap, PoolAllocatesInBlocksAndFreesThemWithTheLastNode)
{
    CMap<SValue<int>, SValue<int>> small(2);
    EXPECT_EQ(small.GetNodesPerBlock(), 4);

    CMap<SValue<int>, SValue<int>> map;
    EXPECT_EQ(map.GetNodesPerBlock(), 7);
    for (int i = 0; i < 7; ++i)
        map.SetAt(i, i);
    EXPECT_EQ(map.GetBlockCount(), 1);
    map.SetAt(7, 7);
    EXPECT_EQ(map.GetBlockCount(), 2);
    // Freed slots are reused before a new block is taken.
    map.Remove(3);
    map.SetAt(30, 30);
    EXPECT_EQ(map.GetBlockCount(), 2);
    for (int key : {0, 1, 2, 4, 5, 6, 7})
        map.Remove(key);
    EXPECT_EQ(map.GetBlockCount(), 2);
    map.Remove(30);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetBlockCount(), 0);
    EXPECT_EQ(map.GetFirst(), nullptr);
    map.SetAt(1, 1); // usable again after the pool emptied
    EXPECT_TRUE(map.Validate());
}

TEST(CMap, OwnedValuesAreDeletedWhenRemovedReplacedOrDestroyed)
{
    Tracked::live = 0;
    {
        CMap<SValue<DWORD>, SOwnedPtr<Tracked>> map;
        map.SetAt(1, new Tracked(1));
        map.SetAt(2, new Tracked(2));
        Tracked* three = new Tracked(3);
        map.SetAt(3, three);
        map.SetAt(3, three); // the same object again is kept, not deleted
        EXPECT_EQ(Tracked::live, 3);
        EXPECT_EQ((*map.Lookup(3))->value, 3);
        map.SetAt(2, new Tracked(22)); // replaced: the old value goes
        EXPECT_EQ(Tracked::live, 3);
        EXPECT_TRUE(map.Remove(1));
        EXPECT_FALSE(map.Remove(1));
        EXPECT_EQ(Tracked::live, 2);
    }
    EXPECT_EQ(Tracked::live, 0);
}

} // namespace
