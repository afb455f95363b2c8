// First-run seeding of the application-data folder from a small media fixture, through the
// platform's real file system: built into the Linux tests and the Windows tests under Wine
// alike, so both builds are held to the same rules and the same reports.
#include "platform/screensaver/seeding.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    support::WriteFile(path, text);
}

// The program cannot use a document that says it is garbage.
bool Usable(const std::string& text)
{
    return text.find("garbage") == std::string::npos;
}

const std::vector<platform::SeedingFile> kFiles = {
    {"config/plugins.cfg", "plugins.cfg", true},
    {"config/ogre.cfg", "ogre.cfg", true},
    {"config/resources.cfg", "resources.cfg", true},
    {"data/Votescape.xml", "Votescape.xml", false, Usable},
    {"data/VotescapePoint.xml", "VotescapePoint.xml", false},
};

bool Mentions(const platform::SeedingReport& report, const std::string& text)
{
    for (const platform::SeedingNote& note : report.notes)
        if (note.text.find(text) != std::string::npos)
            return true;
    return false;
}

std::string Notes(const platform::SeedingReport& report)
{
    std::string all;
    for (const platform::SeedingNote& note : report.notes)
        all += note.text + (note.missing ? " [missing]\n" : "\n");
    return all;
}

class Seeding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        WriteMedia(m_media);
        fs::create_directories(m_plugins);
    }

    static void WriteMedia(const std::string& media)
    {
        Write(media + "/config/plugins.cfg", "PluginFolder=@PLUGIN_DIR@\nPlugin=RenderSystem_GL\n");
        Write(media + "/config/resources.cfg", "FileSystem=@MEDIA_DIR@/overlays\nFileSystem=@MEDIA_DIR@/fonts\n");
        Write(media + "/config/ogre.cfg", "Render System=OpenGL Rendering Subsystem\n");
        Write(media + "/data/Votescape.xml", "<Votescape/>\n");
        Write(media + "/data/VotescapePoint.xml", "<VotescapePoints @MEDIA_DIR@/>\n");
    }

    platform::SeedingReport Seed(const std::string& media, const std::string& plugins)
    {
        return platform::SeedApplicationData(platform::PlatformSeedingFiles(), {media, m_data, plugins}, kFiles);
    }
    platform::SeedingReport Seed() { return Seed(m_media, m_plugins); }

    std::string Read(const std::string& name) { return support::ReadFile(m_data + "/" + name); }

    // Files in the data folder but the record, temporary ones counting 100.
    size_t Entries()
    {
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(m_data))
        {
            std::string name = entry.path().filename().string();
            if (name != platform::kSeedingRecord)
                entries += name.find(".tmp") == std::string::npos ? 1 : 100;
        }
        return entries;
    }

    support::CTempFolder m_temp{"seed"};
    std::string m_media = m_temp.File("media");
    std::string m_plugins = m_temp.File("plugins");
    std::string m_data = m_temp.File("appdata/Quillmere/Votescape");
};

TEST_F(Seeding, CreatesTheFolderAndFillsThePlaceholdersOfTheTemplatesOnly)
{
    platform::SeedingReport report = Seed();
    EXPECT_EQ(report.written, 5);
    EXPECT_TRUE(report.notes.empty()) << Notes(report);
    EXPECT_EQ(Read("plugins.cfg"), "PluginFolder=" + m_plugins + "\nPlugin=RenderSystem_GL\n");
    EXPECT_EQ(Read("resources.cfg"), "FileSystem=" + m_media + "/overlays\nFileSystem=" + m_media + "/fonts\n");
    EXPECT_EQ(Read("ogre.cfg"), "Render System=OpenGL Rendering Subsystem\n");
    EXPECT_EQ(Read("Votescape.xml"), "<Votescape/>\n");
    EXPECT_EQ(Read("VotescapePoint.xml"), "<VotescapePoints @MEDIA_DIR@/>\n"); // copied as it is
    EXPECT_EQ(Entries(), 5u);                                               // no leftovers
    EXPECT_NE(Read(platform::kSeedingRecord).find(platform::ContentHash("<Votescape/>\n") + " Votescape.xml\n"),
              std::string::npos);
}

TEST_F(Seeding, NeverOverwritesAndAMissingDefaultIsReportedWhileTheOthersAreSeeded)
{
    Write(m_data + "/ogre.cfg", "mine\n");
    fs::remove(m_media + "/data/VotescapePoint.xml");

    platform::SeedingReport report = Seed();
    EXPECT_EQ(report.written, 3);
    EXPECT_TRUE(Mentions(report, "no default for VotescapePoint.xml")) << Notes(report);
    ASSERT_EQ(report.notes.size(), 1u) << Notes(report);
    EXPECT_TRUE(report.notes[0].missing);
    EXPECT_EQ(Read("ogre.cfg"), "mine\n");
    EXPECT_FALSE(fs::exists(m_data + "/VotescapePoint.xml"));
    EXPECT_TRUE(fs::exists(m_data + "/Votescape.xml"));

    // A second run finds everything it can make, and keeps what was edited since.
    Write(m_data + "/plugins.cfg", "edited\n");
    report = Seed();
    EXPECT_EQ(report.written, 0);
    EXPECT_EQ(Read("plugins.cfg"), "edited\n");
}

// What leaves the program without its files: each is one note, that says so.
TEST_F(Seeding, AFolderThatCannotBeMadeOrAMissingMediaFolderIsOneNote)
{
    Write(m_temp.File("appdata"), "a file where the folder should be");
    platform::SeedingReport report = Seed();
    EXPECT_EQ(report.written, 0);
    ASSERT_EQ(report.notes.size(), 1u) << Notes(report);
    EXPECT_TRUE(Mentions(report, "cannot create the folder " + m_data)) << Notes(report);
    EXPECT_TRUE(report.notes[0].missing);

    fs::remove(m_temp.File("appdata"));
    fs::remove_all(m_media);
    report = Seed();
    EXPECT_EQ(report.written, 0);
    ASSERT_EQ(report.notes.size(), 1u) << Notes(report);
    EXPECT_TRUE(Mentions(report, "the media folder " + m_media + " is missing")) << Notes(report);
    EXPECT_TRUE(report.notes[0].missing);
}

// A document the program cannot read is kept beside under a free name, never over an older
// one, and the default takes its place; one it can read, edited or not, is the user's.
TEST_F(Seeding, AFileThatCannotBeUsedIsMovedAsideForTheDefault)
{
    ASSERT_EQ(Seed().written, 5);
    const std::string aside = m_data + "/Votescape.xml.damaged";
    for (const char* damaged : {"garbage 1", "garbage 2"})
    {
        SCOPED_TRACE(damaged);
        Write(m_data + "/Votescape.xml", damaged);
        platform::SeedingReport report = Seed();
        EXPECT_EQ(report.written, 1);
        EXPECT_EQ(Read("Votescape.xml"), "<Votescape/>\n");
        ASSERT_EQ(report.notes.size(), 1u) << Notes(report);
        EXPECT_TRUE(Mentions(report, "Votescape.xml cannot be read: moved to ")) << Notes(report);
        EXPECT_TRUE(Mentions(report, "Votescape.xml.damaged")) << Notes(report);
        EXPECT_FALSE(report.notes[0].missing);
    }
    EXPECT_EQ(support::ReadFile(aside), "garbage 1");
    EXPECT_EQ(support::ReadFile(aside + "-2"), "garbage 2");
    EXPECT_FALSE(fs::exists(aside + "-3"));
    EXPECT_TRUE(Seed().notes.empty()); // the copy put there is seeding's own

    Write(m_data + "/Votescape.xml", "<Votescape edited/>\n");
    EXPECT_EQ(Seed().written, 0);
    EXPECT_EQ(Read("Votescape.xml"), "<Votescape edited/>\n");

    // A default that cannot be used either would only take the user's file's place.
    Write(m_media + "/data/Votescape.xml", "garbage shipped\n");
    Write(m_data + "/Votescape.xml", "garbage 3");
    EXPECT_EQ(Seed().written, 0);
    EXPECT_EQ(Read("Votescape.xml"), "garbage 3");
    EXPECT_FALSE(fs::exists(aside + "-3"));
}

// The first run fixed the folders in the engine files; when a folder they name is gone (a
// build tree removed, a prefix or the saver's folder moved), seeding's own files are written
// again for this program, and a file the user changed is kept and what it lacks reported.
TEST_F(Seeding, RenewsOnlyItsOwnEngineFilesForAFolderThatIsGone)
{
    ASSERT_EQ(Seed().written, 5);
    platform::SeedingReport report = Seed();
    EXPECT_EQ(report.written, 0) << "the folders they name are there: left alone";
    EXPECT_TRUE(report.notes.empty()) << Notes(report);

    // Seeded for folders that are still there, now run from others: left alone too.
    std::string other = m_temp.File("other");
    WriteMedia(other);
    EXPECT_EQ(Seed(other, m_plugins).written, 0);
    EXPECT_NE(Read("resources.cfg").find(m_media), std::string::npos);

    // Both folders moved away; the user changed ogre.cfg to name the old plug-in folder.
    std::string user = "Render System=OpenGL Rendering Subsystem\nPluginFolder=" + m_plugins + "\n";
    Write(m_data + "/ogre.cfg", user);
    fs::remove_all(m_media);
    fs::remove_all(m_plugins);
    std::string plugins = m_temp.File("plugins2");
    fs::create_directories(plugins);

    report = Seed(other, plugins);
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(Read("plugins.cfg"), "PluginFolder=" + plugins + "\nPlugin=RenderSystem_GL\n");
    EXPECT_EQ(Read("resources.cfg"), "FileSystem=" + other + "/overlays\nFileSystem=" + other + "/fonts\n");
    EXPECT_TRUE(Mentions(report, "which is gone: written again")) << Notes(report);
    EXPECT_EQ(Read("ogre.cfg"), user);
    EXPECT_TRUE(Mentions(report, "names the folder " + m_plugins + ", which does not exist")) << Notes(report);
    EXPECT_EQ(Entries(), 5u); // no leftovers
}

// A new version ships other defaults: what seeding put there and nobody changed takes the
// new copy; an edited file is kept and the report says so; a file seeding did not write
// (older than the record, or the user's own) is kept without a word unless it is the new
// copy already, which is then adopted.
TEST_F(Seeding, UpdatesItsUnchangedCopiesAndKeepsTheEditedOnes)
{
    ASSERT_EQ(Seed().written, 5);
    Write(m_data + "/VotescapePoint.xml", "<VotescapePoints edited/>\n");
    fs::remove(m_data + "/" + platform::kSeedingRecord + std::string());
    ASSERT_EQ(Seed().written, 0); // without the record nothing is known to be seeding's...
    EXPECT_EQ(Read("Votescape.xml"), "<Votescape/>\n");
    Write(m_data + "/VotescapePoint.xml", "<VotescapePoints @MEDIA_DIR@/>\n");
    ASSERT_EQ(Seed().written, 0); // ...until a file is found equal to the default, and adopted

    Write(m_data + "/ogre.cfg", "Render System=OpenGL Rendering Subsystem\nFullScreen=Yes\n");
    Write(m_media + "/data/Votescape.xml", "<Votescape version=\"2\"/>\n");
    Write(m_media + "/data/VotescapePoint.xml", "<VotescapePoints version=\"2\"/>\n");
    Write(m_media + "/config/ogre.cfg", "Render System=OpenGL Rendering Subsystem\nVSync=Yes\n");
    Write(m_media + "/config/plugins.cfg", "PluginFolder=@PLUGIN_DIR@\nPlugin=Codec_STBI\n");
    platform::SeedingReport report = Seed();
    EXPECT_EQ(report.written, 3) << Notes(report);
    EXPECT_EQ(Read("plugins.cfg"), "PluginFolder=" + m_plugins + "\nPlugin=Codec_STBI\n");
    EXPECT_EQ(Read("Votescape.xml"), "<Votescape version=\"2\"/>\n");
    EXPECT_EQ(Read("VotescapePoint.xml"), "<VotescapePoints version=\"2\"/>\n");
    EXPECT_TRUE(Mentions(report, "Votescape.xml was an unchanged copy of an earlier version's: replaced")) << Notes(report);
    EXPECT_EQ(Read("ogre.cfg"), "Render System=OpenGL Rendering Subsystem\nFullScreen=Yes\n");
    EXPECT_TRUE(Mentions(report, "ogre.cfg was changed since it was put there: kept")) << Notes(report);
    EXPECT_EQ(Entries(), 5u);

    // The next start finds everything current: nothing written, and the edit noted again.
    report = Seed();
    EXPECT_EQ(report.written, 0);
    EXPECT_EQ(report.notes.size(), 1u) << Notes(report);
}

} // namespace
