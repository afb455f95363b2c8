// First-run seeding of the application-data folder from a small media fixture.
#include "platform/screensaver/posix/seeding.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

std::string Read(const fs::path& path)
{
    return support::ReadFile(path);
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Seeding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        m_root = m_temp.Path();
        m_media = m_root / "media";
        Write(m_media / "config/plugins.cfg", "PluginFolder=@PLUGIN_DIR@\nPlugin=RenderSystem_GL\n");
        Write(m_media / "config/resources.cfg", "FileSystem=@MEDIA_DIR@/overlays\nFileSystem=@MEDIA_DIR@/fonts\n");
        Write(m_media / "config/ogre.cfg", "Render System=OpenGL Rendering Subsystem\n");
        Write(m_media / "data/Votescape.xml", "<Votescape/>\n");
        Write(m_media / "data/VotescapePoint.xml", "<VotescapePoints @MEDIA_DIR@/>\n");
        m_data = m_root / "xdg/Quillmere/Votescape";
    }
    support::CTempFolder m_temp{"seed"};
    fs::path m_root, m_media, m_data;
};

TEST_F(Seeding, CreatesTheFolderAndFillsThePlaceholdersOfTheTemplatesOnly)
{
    platform::SeedApplicationData(m_media, m_data, "/usr/lib/OGRE");
    EXPECT_EQ(Read(m_data / "plugins.cfg"), "PluginFolder=/usr/lib/OGRE\nPlugin=RenderSystem_GL\n");
    EXPECT_EQ(Read(m_data / "resources.cfg"),
              "FileSystem=" + m_media.string() + "/overlays\nFileSystem=" + m_media.string() + "/fonts\n");
    EXPECT_EQ(Read(m_data / "ogre.cfg"), "Render System=OpenGL Rendering Subsystem\n");
    EXPECT_EQ(Read(m_data / "Votescape.xml"), "<Votescape/>\n");
    EXPECT_EQ(Read(m_data / "VotescapePoint.xml"), "<VotescapePoints @MEDIA_DIR@/>\n"); // copied as it is
    size_t entries = 0;
    for (auto& entry : fs::directory_iterator(m_data))
        entries += entry.path().filename().string().find(".cfg.") == std::string::npos ? 1 : 100; // no leftovers
    EXPECT_EQ(entries, 5u);
}

TEST_F(Seeding, NeverOverwritesWhatIsThereEvenABrokenLink)
{
    Write(m_data / "ogre.cfg", "mine\n");
    fs::create_symlink(m_root / "missing/resources.cfg", m_data / "resources.cfg");
    platform::SeedApplicationData(m_media, m_data, "/p");
    EXPECT_EQ(Read(m_data / "ogre.cfg"), "mine\n");
    EXPECT_TRUE(fs::is_symlink(m_data / "resources.cfg"));
    EXPECT_FALSE(fs::exists(m_data / "resources.cfg"));
    EXPECT_TRUE(fs::exists(m_data / "plugins.cfg"));

    // A second run changes nothing.
    Write(m_data / "plugins.cfg", "edited\n");
    platform::SeedApplicationData(m_media, m_data, "/p");
    EXPECT_EQ(Read(m_data / "plugins.cfg"), "edited\n");
}

TEST_F(Seeding, AMissingDefaultIsReportedAndTheOthersAreStillSeeded)
{
    fs::remove(m_media / "data/VotescapePoint.xml");
    testing::internal::CaptureStderr();
    platform::SeedApplicationData(m_media, m_data, "/p");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("VotescapePoint.xml"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_data / "VotescapePoint.xml"));
    EXPECT_TRUE(fs::exists(m_data / "Votescape.xml"));
}

TEST_F(Seeding, FindsTheMediaFolderFromTheEnvironmentFirstAndTheDataFolderFromXdg)
{
    setenv("VOTESCAPE_MEDIA_DIR", m_media.c_str(), 1);
    EXPECT_EQ(platform::FindMediaFolder(), fs::canonical(m_media).string());
    unsetenv("VOTESCAPE_MEDIA_DIR");

    setenv("XDG_DATA_HOME", (m_root / "xdg").c_str(), 1);
    EXPECT_EQ(platform::ApplicationDataFolder(), (m_root / "xdg/Quillmere/Votescape").string());
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", m_root.c_str(), 1);
    EXPECT_EQ(platform::ApplicationDataFolder(), (m_root / ".local/share/Quillmere/Votescape").string());
}

// The first run fixed the folders in the engine files; when the folder they name is gone
// (a build tree removed, a prefix moved), seeding's own files are written again for this
// program, and a file the user changed is only reported.
TEST_F(Seeding, AnEngineFileForAFolderThatIsGoneIsWrittenAgainButAUsersOwnIsOnlyReported)
{
    platform::SeedApplicationData(m_media, m_data, "/p");
    fs::path moved = m_root / "moved";
    fs::rename(m_media, moved);

    testing::internal::CaptureStderr();
    platform::SeedApplicationData(moved, m_data, "/p");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read(m_data / "resources.cfg"),
              "FileSystem=" + moved.string() + "/overlays\nFileSystem=" + moved.string() + "/fonts\n");
    EXPECT_NE(errors.find("written again"), std::string::npos) << errors;
    EXPECT_EQ(Read(m_data / "plugins.cfg"), "PluginFolder=/p\nPlugin=RenderSystem_GL\n"); // its folder is not ours to check
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(m_data))
        entries += entry.path().filename().string().find(".cfg.") == std::string::npos ? 1 : 100; // no leftovers
    EXPECT_EQ(entries, 5u);

    // Seeded for a folder that is still there: left alone.
    fs::path other = m_root / "other";
    fs::copy(moved, other, fs::copy_options::recursive);
    platform::SeedApplicationData(other, m_data, "/p");
    EXPECT_NE(Read(m_data / "resources.cfg").find(moved.string()), std::string::npos);

    // Changed by the user: kept, and what cannot work is said.
    std::string mine = "# mine\nFileSystem=" + (m_root / "gone").string() + "\n";
    Write(m_data / "resources.cfg", mine);
    testing::internal::CaptureStderr();
    platform::SeedApplicationData(other, m_data, "/p");
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read(m_data / "resources.cfg"), mine);
    EXPECT_NE(errors.find((m_root / "gone").string() + ", which does not exist"), std::string::npos) << errors;
}

} // namespace
