// The POSIX side of first-run seeding: where it finds its folders, and links it must leave.
#include "platform/screensaver/seeding.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// The link's target does not exist, so a plain existence check reports nothing there, and seeding
// that relied on it would write over or through the user's link.
TEST(PosixSeeding, NeverOverwritesABrokenLink)
{
    support::CTempFolder temp{"seed"};
    ASSERT_FALSE(temp.Path().empty());
    fs::path media = fs::path(temp.Path()) / "media", data = fs::path(temp.Path()) / "data";
    fs::create_directories(media / "config");
    support::WriteFile(media / "config/resources.cfg", "FileSystem=@MEDIA_DIR@/overlays\n");
    fs::create_directories(data);
    fs::create_symlink(fs::path(temp.Path()) / "missing/resources.cfg", data / "resources.cfg");

    platform::SeedApplicationData(platform::PlatformSeedingFiles(), {media, data, "/p"},
                                  {{"config/resources.cfg", "resources.cfg", true}});
    // is_symlink looks at the link itself while exists follows it. Together they show that the
    // link is still there and that no file was made at its target.
    EXPECT_TRUE(fs::is_symlink(data / "resources.cfg"));
    EXPECT_FALSE(fs::exists(data / "resources.cfg"));
}

TEST(PosixSeeding, FindsTheMediaFolderFromTheEnvironmentFirstAndTheDataFolderFromXdg)
{
    support::CTempFolder temp{"seed"};
    ASSERT_FALSE(temp.Path().empty());
    fs::path root = temp.Path(), media = root / "media";
    fs::create_directories(media);
    setenv("VOTESCAPE_MEDIA_DIR", media.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    platform::SeedingFolders folders = platform::DefaultSeedingFolders("Maker/Product");
    // Compared in canonical form, since the temporary folder's own path may contain links.
    EXPECT_EQ(folders.media, fs::canonical(media).string());
    EXPECT_EQ(folders.data, (root / "xdg/Maker/Product").string());
    // XDG_DATA_HOME has to be gone before the last check, because the data folder falls back to
    // .local/share under HOME only without it.
    unsetenv("VOTESCAPE_MEDIA_DIR");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(platform::DefaultSeedingFolders("Maker/Product").data, (root / ".local/share/Maker/Product").string());
}

} // namespace
