// Checks the shipped map resources as the saver will use them: the geometry and poll
// documents agree, every mesh can be drawn, every texture (the state's name) has the size the
// geometry claims and puts the name inside its state, sharp in its close-up, every material
// the scene can ask for exists, and the map is the right way up.
#include "AssetFiles.h"

#include "scene/Framing.h"
#include "scene/LabelPlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sys/stat.h>

using namespace support;

namespace
{

const Documents& Docs()
{
    static const Documents docs = ReadDocuments();
    return docs;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const Geometry* FindGeometry(const std::string& name)
{
    for (const Geometry& g : Docs().geometry)
        if (g.name == name)
            return &g;
    return nullptr;
}

} // namespace

TEST(AssetDocuments, PollDocumentHoldsTheWholeElection)
{
    ASSERT_EQ(Docs().error, "");
    const auto& root = Docs().pollRoot;
    for (const char* attribute : {"date", "republican", "democrat", "minor", "major"})
        EXPECT_TRUE(root.count(attribute)) << "Votescape lacks " << attribute;
    EXPECT_EQ(root.count("date") ? root.at("date") : "", "November 5, 2024");

    std::set<std::string> names;
    long votes = 0;
    for (const PollState& state : Docs().poll)
    {
        const auto& a = state.attributes;
        ASSERT_TRUE(a.count("name"));
        SCOPED_TRACE(a.at("name"));
        EXPECT_TRUE(names.insert(a.at("name")).second) << "listed twice";
        for (const char* attribute : {"source", "republican", "democrat", "votes"})
            ASSERT_TRUE(a.count(attribute)) << "lacks " << attribute;
        EXPECT_FALSE(a.at("source").empty());
        long r = std::stol(a.at("republican")), d = std::stol(a.at("democrat")), v = std::stol(a.at("votes"));
        EXPECT_TRUE(r >= 0 && d >= 0 && r + d <= 100) << r << " + " << d;
        EXPECT_TRUE(v >= 3 && v <= 54) << v;
        votes += v;
    }
    EXPECT_EQ(names.size(), 51u) << "the 50 states and the District of Columbia";
    EXPECT_TRUE(names.count("Kansas")) << "the home state";
    EXPECT_EQ(votes, 538);
}

TEST(AssetDocuments, GeometryAndPollNameTheSameStates)
{
    ASSERT_EQ(Docs().error, "");
    std::set<std::string> poll, geometry;
    for (const PollState& state : Docs().poll)
        poll.insert(state.attributes.count("name") ? state.attributes.at("name") : "");
    for (const Geometry& g : Docs().geometry)
        EXPECT_TRUE(geometry.insert(g.name).second) << g.name << " has two geometry entries";
    for (const std::string& name : geometry)
        EXPECT_TRUE(poll.count(name)) << name << " has geometry but no poll record";
    for (const std::string& name : poll)
        EXPECT_TRUE(geometry.count(name)) << name << " has a poll record but no geometry";
}

// What the state entity needs to build the mesh, and what makes the mesh visible and
// cheap: triangles facing the camera above the map, short edges, map units in range.
TEST(AssetGeometry, EveryMeshIsDrawable)
{
    ASSERT_EQ(Docs().error, "");
    ASSERT_FALSE(Docs().geometry.empty());
    for (const Geometry& g : Docs().geometry)
    {
        SCOPED_TRACE(g.name);
        const long n = static_cast<long>(g.points.size());
        ASSERT_GE(n, 3);
        ASSERT_FALSE(g.triangles.empty());
        EXPECT_GE(g.texPoints.size(), g.points.size());
        EXPECT_EQ(g.texDetails, 1);
        EXPECT_TRUE(g.texWidth > 0 && g.texWidth <= 2048) << g.texWidth;
        EXPECT_TRUE(g.texHeight > 0 && g.texHeight <= 2048) << g.texHeight;

        int outside = 0;
        for (auto [x, y] : g.points)
            outside += x < 0 || x > 10000 || y < 0 || y > 10000;
        EXPECT_EQ(outside, 0) << "points outside 0..10000";
        int badIndex = 0, backFacing = 0, longEdges = 0;
        for (const auto& t : g.triangles)
        {
            if (t.size() != 3 || t[0] < 0 || t[0] >= n || t[1] < 0 || t[1] >= n || t[2] < 0 || t[2] >= n)
            {
                ++badIndex;
                continue;
            }
            auto [ax, ay] = g.points[t[0]];
            auto [bx, by] = g.points[t[1]];
            auto [cx, cy] = g.points[t[2]];
            // Counter-clockwise seen from +z (y northwards), or the engine culls it.
            if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) <= 0)
                ++backFacing;
            double longest = std::max({std::hypot(bx - ax, by - ay), std::hypot(cx - bx, cy - by), std::hypot(ax - cx, ay - cy)});
            if (longest > 48)
                ++longEdges;
        }
        EXPECT_EQ(badIndex, 0) << "triangle indices not below the point count " << n;
        EXPECT_EQ(backFacing, 0) << "triangles clockwise or degenerate";
        EXPECT_EQ(longEdges, 0) << "triangles with an edge over 48 map units (long thin triangles are slow to rasterise)";
    }
}

TEST(AssetTextures, EveryTextureHasTheSizeOfItsTexDetail)
{
    ASSERT_EQ(Docs().error, "");
    for (const Geometry& g : Docs().geometry)
    {
        SCOPED_TRACE(g.name);
        long width = 0, height = 0;
        ASSERT_TRUE(PngSize(MediaDir() + "/textures/states/" + Stem(g.name) + ".png", width, height))
            << "no PNG texture";
        EXPECT_EQ(width, g.texWidth);
        EXPECT_EQ(height, g.texHeight);
    }
}

// The texture points put each state's name on the state: the name's picture (less its margin
// of paper) lies inside the state's triangles, and in the state's own close-up at 1920x1080
// a texel of it covers at most 1.5 screen pixels. All of them with their mipmaps stay small
// once loaded: grey PNGs, which the engine keeps at a byte a texel.
TEST(AssetTextures, EveryNameLiesInsideItsStateSharpInItsCloseUp)
{
    ASSERT_EQ(Docs().error, "");
    double bytes = 0;
    for (const Geometry& g : Docs().geometry)
    {
        SCOPED_TRACE(g.name);
        long width = 0, height = 0;
        int depth = 0, colour = -1;
        ASSERT_TRUE(PngSize(MediaDir() + "/textures/states/" + Stem(g.name) + ".png", width, height, &depth, &colour));
        EXPECT_EQ(depth, 8);
        EXPECT_EQ(colour, 0) << "not grey: the engine would keep more than a byte a texel";
        bytes += width * height * 4.0 / 3;

        SLabelPlace place;
        ASSERT_TRUE(LabelPlaceOf(g, place)) << "no name placed";
        // The lettering, four texels in from the picture's edges, on a grid of points.
        const double margin = 4 * place.capitals / kLabelCapTexels;
        int outside = 0;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 4; ++j)
            {
                const double x = place.left + margin + (place.right - place.left - 2 * margin) * i / 8;
                const double y = place.bottom + margin + (place.top - place.bottom - 2 * margin) * j / 4;
                bool inside = false;
                for (const auto& t : g.triangles)
                {
                    auto side = [&](int a, int b) {
                        return (g.points[b].first - g.points[a].first) * (y - g.points[a].second) -
                               (g.points[b].second - g.points[a].second) * (x - g.points[a].first);
                    };
                    if (side(t[0], t[1]) >= 0 && side(t[1], t[2]) >= 0 && side(t[2], t[0]) >= 0)
                    {
                        inside = true;
                        break;
                    }
                }
                outside += !inside;
            }
        EXPECT_EQ(outside, 0) << "points of the name outside the state";

        SMapBox box{1e9, 1e9, -1e9, -1e9};
        for (auto [x, y] : g.points)
            box = {std::min(box.left, double(x)), std::min(box.bottom, double(y)), std::max(box.right, double(x)),
                   std::max(box.top, double(y))};
        const SPicture screen{1920, 1080, {0, 0, 1920, 1080}};
        const double pixelsPerUnit = 1 / UnitsPerPixel(FrameCloseUp(box, screen).height, screen);
        EXPECT_LE(place.capitals * pixelsPerUnit / kLabelCapTexels, 1.5) << "screen pixels per texel in the close-up";
    }
    EXPECT_LE(bytes, 8.0 * 1024 * 1024) << "name textures with mipmaps";
}

TEST(AssetMaterials, EveryStateHasItsThreeMaterialsAndItsLabel)
{
    ASSERT_EQ(Docs().error, "");
    const std::string folder = MediaDir() + "/materials";
    const auto materials = ReadMaterials(folder);
    for (const Geometry& g : Docs().geometry)
    {
        for (const char* prefix : {"RedState", "PurpleState", "BlueState"})
            EXPECT_TRUE(materials.count(prefix + Stem(g.name))) << prefix + Stem(g.name) << " is not defined";
        const std::string label = "StateLabel" + Stem(g.name);
        auto it = materials.find(label);
        if (it == materials.end())
        {
            ADD_FAILURE() << "material " << label << " is not defined";
            continue;
        }
        EXPECT_NE(it->second.find(Stem(g.name) + ".png"), std::string::npos)
            << label << " does not use " << Stem(g.name) << ".png";
    }
}

TEST(AssetMaterials, ProgramSourcesExist)
{
    // Programs declared in the scripts load their source from the same resource folder.
    const std::string folder = MediaDir() + "/materials";
    const auto sources = ProgramSources(folder);
    EXPECT_FALSE(sources.empty()) << "no GLSL programs: states would be lit per vertex";
    for (const std::string& file : sources)
        EXPECT_TRUE(FileExists(folder + "/" + file)) << file;
}

// The map is drawn north up: y grows northwards, x eastwards, Alaska and Hawaii as
// insets in the south-west.
TEST(AssetGeography, StatesLieWhereTheyBelong)
{
    ASSERT_EQ(Docs().error, "");
    struct Case
    {
        const char* state;
        const char* from;
        int east;  // +1 east of "from", -1 west
        int north; // +1 north of "from", -1 south
    };
    const Case cases[] = {
        {"Florida", "Kansas", +1, -1},
        {"Maine", "Kansas", +1, +1},
        {"Washington", "Kansas", -1, +1},
        {"Texas", "Kansas", -1, -1},
        {"Alaska", "Kansas", -1, -1},
        {"Hawaii", "Kansas", -1, -1},
        {"Alaska", "California", -1, -1},
        {"Hawaii", "Texas", -1, -1},
        {"New York", "Pennsylvania", +1, +1},
        {"Michigan", "Ohio", -1, +1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.state) + " from " + c.from);
        const Geometry* a = FindGeometry(c.state);
        const Geometry* b = FindGeometry(c.from);
        ASSERT_TRUE(a && b);
        auto [ax, ay] = Centre(*a);
        auto [bx, by] = Centre(*b);
        EXPECT_EQ(ax > bx ? +1 : -1, c.east) << ax << " vs " << bx;
        EXPECT_EQ(ay > by ? +1 : -1, c.north) << ay << " vs " << by;
    }
}
