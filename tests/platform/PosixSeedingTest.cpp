// The POSIX side of first-run seeding: where it finds its folders, and links it must leave.
#include "platform/screensaver/posix/seeding.h"
#include "platform/screensaver/seeding.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

TEST(PosixSeeding, NeverOverwritesABrokenLink)
{
    support::CTempFolder temp{"seed"};
    ASSERT_FALSE(temp.Path().empty());
    fs::path media = fs::path(temp.Path()) / "media", data = fs::path(temp.Path()) / "data";
    fs::create_directories(media / "config");
    support::WriteFile(media / "config/resources.cfg", "FileSystem=@MEDIA_DIR@/overlays\n");
    fs::create_directories(data);
    fs::create_symlink(fs::path(temp.Path()) / "missing/resources.cfg", data / "resources.cfg");

    platform::SeedApplicationData(platform::PlatformSeedingFiles(), {media, data, "/p"});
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
    EXPECT_EQ(platform::FindMediaFolder(), fs::canonical(media).string());
    unsetenv("VOTESCAPE_MEDIA_DIR");

    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(platform::ApplicationDataFolder(), (root / "xdg/Quillmere/Votescape").string());
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(platform::ApplicationDataFolder(), (root / ".local/share/Quillmere/Votescape").string());
}

} // namespace
