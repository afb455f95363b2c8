// The framing of the shipped map, computed from the geometry document and the camera the scene
// frames with (scene/Framing): the overview fills 80% to 90% of the picture's limiting
// dimension above the tally bar on 16:9 and 4:3 screens, and the close-up of every one of the
// 51 states shows it at 30% to 75% of the picture, in the part the panel and the bar leave
// free. The overlay's full layout (media/overlays/Votescape.overlay, drawn for 768 lines and
// scaled with the picture's height) has the state panel 344 pixels from the left edge and
// 180 from the top, the tally bar 104 from the bottom.
#include "AssetFiles.h"

#include "scene/Framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace support;

namespace
{

const std::vector<Geometry>& States()
{
    static const Documents docs = ReadDocuments();
    return docs.geometry;
}

SMapBox Box(const Geometry& g)
{
    SMapBox box{1e9, 1e9, -1e9, -1e9};
    for (auto [x, y] : g.points)
        box = {std::min(box.left, double(x)), std::min(box.bottom, double(y)), std::max(box.right, double(x)),
               std::max(box.top, double(y))};
    return box;
}

// A full screen as the scene frames it: the whole picture but the bar, and for a close-up
// also right of the panel.
SPicture FullScreen(double width, double height, bool closeUp)
{
    const double scale = height / 768;
    SPicture picture{width, height, {0, 0, width, height - 104 * scale}};
    if (closeUp)
        picture.free.left = (24 + 320) * scale;
    return picture;
}

bool Inside(const SPictureRect& seen, const SPictureRect& free)
{
    return seen.left >= free.left - 0.5 && seen.right <= free.right + 0.5 && seen.top >= free.top - 0.5 &&
           seen.bottom <= free.bottom + 0.5;
}

struct SScreen
{
    const char* name;
    double width, height;
};
const SScreen kScreens[] = {{"16:9", 1920, 1080}, {"4:3", 1024, 768}};

} // namespace

TEST(AssetFraming, OverviewFillsThePictureAboveTheBar)
{
    ASSERT_EQ(States().size(), 51u);
    SMapBox map = Box(States()[0]);
    for (const Geometry& g : States())
    {
        const SMapBox box = Box(g);
        map = {std::min(map.left, box.left), std::min(map.bottom, box.bottom), std::max(map.right, box.right),
               std::max(map.top, box.top)};
    }
    for (const SScreen& screen : kScreens)
    {
        SCOPED_TRACE(screen.name);
        const SPicture picture = FullScreen(screen.width, screen.height, false);
        const SCameraPlace camera = FrameOverview(map, picture);
        const double fill = PictureShare(map, camera.height, picture);
        const SPictureRect seen = SeenFrom(map, camera, picture);
        std::printf("overview at %s: camera %.0f units up, the map fills %.1f%% of the limiting dimension; "
                    "%.0f px free left, %.0f right, %.0f above, %.0f below, above the bar\n",
                    screen.name, camera.height, fill * 100, seen.left, screen.width - seen.right, seen.top,
                    picture.free.bottom - seen.bottom);
        EXPECT_GE(fill, 0.80);
        EXPECT_LE(fill, 0.90);
        EXPECT_TRUE(Inside(seen, picture.free)) << "the map runs under the bar or off the picture";
        EXPECT_NEAR(seen.left, screen.width - seen.right, 1) << "not centred across";
        EXPECT_NEAR(seen.top, picture.free.bottom - seen.bottom, 1) << "not centred above the bar";
    }
}

TEST(AssetFraming, EveryCloseUpShowsItsStateLargeAndClear)
{
    ASSERT_EQ(States().size(), 51u);
    int lower = 0, higher = 0;
    for (const Geometry& g : States())
    {
        SCOPED_TRACE(g.name);
        const SMapBox box = Box(g);
        std::printf("close-up of %-22s", g.name.c_str());
        for (const SScreen& screen : kScreens)
        {
            SCOPED_TRACE(screen.name);
            const SPicture picture = FullScreen(screen.width, screen.height, true);
            const SCameraPlace camera = FrameCloseUp(box, picture);
            const double share = PictureShare(box, camera.height, picture);
            std::printf("  %s: %4.1f%% from %4.0f units", screen.name, share * 100, camera.height);
            EXPECT_GE(share, 0.30);
            EXPECT_LE(share, 0.75);
            EXPECT_TRUE(Inside(SeenFrom(box, camera, picture), picture.free)) << "under the panel or the bar";
            if (screen.width == 1920)
            {
                lower += camera.height < kDescribedCloseUpHeight - 0.5;
                higher += camera.height > kDescribedCloseUpHeight + 0.5;
            }
        }
        std::printf("\n");
    }
    std::printf("at 16:9, %d close-ups end lower than %.0f units and %d higher\n", lower, kDescribedCloseUpHeight,
                higher);
}
