/*
 * Checks the state record through its two interfaces: tests write with IStateData_Internal and
 * read back with IStateData, reached by a dynamic_cast on the same object. They pin down the
 * values of a fresh record, the bounds of indexed reads, setters that replace, and the reference
 * count both interfaces share. The cast adds no reference, so a plain reader pointer is good only
 * while some counted pointer holds the record.
 */
#include "data/format/IStateData.h"

#include "simple/RefPtr.h"

#include <gtest/gtest.h>

#include <string>

using Simple::CRefPtr;

namespace
{

CRefPtr<IStateData_Internal> NewRecord(const char* name)
{
    CRefPtr<IStateData_Internal> record;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(S_OK, CreateStateData(name, record.Receive()));
    return record;
}

TEST(StateDataTest, NewRecordHoldsOnlyItsOwnCopyOfTheName)
{
    char name[] = "Ohio";
    CRefPtr<IStateData_Internal> writer = NewRecord(name);
    // Had the record kept the caller's pointer, the name would now read "Xhio".
    name[0] = 'X';
    IStateData* reader = dynamic_cast<IStateData*>(writer.Get());
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(writer.Get(), dynamic_cast<IStateData_Internal*>(reader));

    // The outputs start with values no fresh record holds, so a getter that writes nothing is
    // caught.
    std::string text = "untouched";
    reader->GetName(text);
    EXPECT_EQ("Ohio", text);
    reader->GetSource(text);
    EXPECT_EQ("", text);
    int value = -1;
    reader->GetVotes(value);
    EXPECT_EQ(0, value);
    reader->GetDemocratPercent(value);
    EXPECT_EQ(0, value);
    reader->GetRepublicanPercent(value);
    EXPECT_EQ(0, value);
    reader->GetPointCount(value);
    EXPECT_EQ(0, value);
    reader->GetTriangleCount(value);
    EXPECT_EQ(0, value);
    reader->GetTexPointCount(value);
    EXPECT_EQ(0, value);
    // Unlike the indexed reads below, this call writes both outputs even when it returns false.
    int width = -1, height = -1;
    EXPECT_FALSE(reader->GetTexDetail(width, height));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
}

TEST(StateDataTest, IndexedReadsCheckBothBoundsAndLeaveOutputsAlone)
{
    CRefPtr<IStateData_Internal> writer = NewRecord("Iowa");
    writer->AddPoint(1, 2);
    writer->AddPoint(3, 4);
    writer->AddPoint(3, 4); // duplicates are kept
    writer->AddTexPoint(7, 8);
    writer->AddTriangle(0, 99, -5); // indices are not checked against the points
    IStateData* reader = dynamic_cast<IStateData*>(writer.Get());

    int count = 0;
    reader->GetPointCount(count);
    EXPECT_EQ(3, count);
    // With three points, -1 lies below the range, 3 is the first index past its end and 1 << 30 is
    // far beyond it.
    for (int bad : {-1, 3, 1 << 30})
    {
        int x = 42, y = 43, z = 44;
        EXPECT_FALSE(reader->GetPoint(bad, x, y)) << bad;
        // There is one texture point and one triangle, so index 1 is already out of range for
        // both.
        EXPECT_FALSE(reader->GetTexPoint(bad < 0 ? bad : 1, x, y)) << bad;
        EXPECT_FALSE(reader->GetTriangle(bad < 0 ? bad : 1, x, y, z)) << bad;
        EXPECT_EQ(42, x);
        EXPECT_EQ(43, y);
        EXPECT_EQ(44, z);
    }
    int x = 0, y = 0, z = 0;
    EXPECT_TRUE(reader->GetPoint(2, x, y));
    EXPECT_EQ(3, x);
    EXPECT_EQ(4, y);
    EXPECT_TRUE(reader->GetTexPoint(0, x, y));
    EXPECT_EQ(7, x);
    EXPECT_EQ(8, y);
    EXPECT_TRUE(reader->GetTriangle(0, x, y, z));
    EXPECT_EQ(0, x);
    EXPECT_EQ(99, y);
    EXPECT_EQ(-5, z);
}

TEST(StateDataTest, SettersReplaceAndTexDetailNeedsBothSizes)
{
    CRefPtr<IStateData_Internal> writer = NewRecord("Utah");
    IStateData* reader = dynamic_cast<IStateData*>(writer.Get());
    writer->SetVotes(5);
    writer->SetVotes(6);
    writer->SetSource("first");
    writer->SetSource("second");
    writer->SetDemocratPercent(41);
    writer->SetRepublicanPercent(52);
    int value = 0;
    reader->GetVotes(value);
    EXPECT_EQ(6, value);
    reader->GetDemocratPercent(value);
    EXPECT_EQ(41, value);
    reader->GetRepublicanPercent(value);
    EXPECT_EQ(52, value);
    std::string source;
    reader->GetSource(source);
    EXPECT_EQ("second", source);

    int width = 0, height = 0;
    writer->SetTexWidth(256);
    EXPECT_FALSE(reader->GetTexDetail(width, height));
    EXPECT_EQ(256, width);
    EXPECT_EQ(0, height);
    writer->SetTexHeight(128);
    EXPECT_TRUE(reader->GetTexDetail(width, height));
    EXPECT_EQ(256, width);
    EXPECT_EQ(128, height);
}

TEST(StateDataTest, RecordLivesUntilItsLastReference)
{
    CRefPtr<IStateData_Internal> writer = NewRecord("Maine");
    IStateData* reader = dynamic_cast<IStateData*>(writer.Get());
    // AddRef returns the new count: one reference held by the writer plus this one.
    EXPECT_EQ(2u, reader->AddRef());
    // Adopt takes over that reference without adding another. After the writer's Reset the count
    // is therefore 1, which is why the next AddRef returns 2.
    CRefPtr<IStateData> entity = CRefPtr<IStateData>::Adopt(reader);
    writer.Reset(); // the loader lets go; the entity's reference keeps the record
    std::string name;
    entity->GetName(name);
    EXPECT_EQ("Maine", name);
    EXPECT_EQ(2u, entity->AddRef());
    EXPECT_EQ(1u, entity->Release());
}

} // namespace
