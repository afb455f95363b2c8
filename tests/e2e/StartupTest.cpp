// Start-up and shutdown of the real saver: seeding, the set-up log, a drawn overlay, a
// prompt exit on SIGTERM, and the two ways set-up can go wrong.
#include "Harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

using namespace std::chrono_literals;

namespace
{

class Startup : public support::SaverFixture
{
protected:
    Startup() : SaverFixture("1024x768x24") {}

    std::map<std::string, std::string> Environment() const
    {
        // Nothing listens there: the download fails at once and stays on this machine.
        return SaverFixture::Environment({{"VOTESCAPE_DATA_SERVER", "127.0.0.1:9"}});
    }
};

TEST_F(Startup, SeedsSetsUpDrawsAndStopsPromptlyOnSigterm)
{
    auto environment = Environment();
    const std::string report = appData.Path() + "/stops.txt";
    environment["VOTESCAPE_STOP_REPORT"] = report;
    support::CChildProcess saver(support::SaverCommand({"-window"}), environment);
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "Votescape::Created Lights", 60s)) << support::ReadFile(LogPath());

    for (const char* file : {"plugins.cfg", "ogre.cfg", "resources.cfg", "Votescape.xml", "VotescapePoint.xml"})
        EXPECT_TRUE(std::filesystem::exists(support::AppDataDir(appData.Path()) + "/" + file)) << file;

    ASSERT_EQ(support::SetupLineAmiss(support::LogLines(LogPath())), "");

    std::string shot = support::ScreenshotPath("startup-window");
    EXPECT_GT(support::WaitUntilBrighter(display.Name(), shot, 0.002, 30s), 0.002) << "the screen is black: " << shot;

    std::chrono::milliseconds took{};
    EXPECT_EQ(saver.Stop(SIGTERM, 5s, &took), support::DiedOf(SIGTERM)) << saver.Stderr();
    std::printf("SIGTERM to exit: %lld ms\n", (long long)took.count());
    // A stop whose orderly release outlasts the saver's limit (a sanitizer build, a busy
    // machine) is cut short, and the log then ends where the release was; an orderly one ends
    // with the engine's shutdown.
    std::string account = support::ReadFile(report);
    std::printf("stop report: %s", account.c_str());
    ASSERT_EQ(account.rfind("stop SIGTERM ", 0), 0u) << account;
    if (account.find("orderly") == std::string::npos)
        return;
    // The engine's shutdown ends the log: none of our lines come after it.
    std::vector<std::string> after = support::LogLines(LogPath());
    int shutdown = support::FindLine(after, "*-*-* OGRE Shutdown");
    ASSERT_GE(shutdown, 0);
    for (const char* ours : {"Votescape", "CMap", "CData", "OnMessage", "CStateEntity"})
        EXPECT_EQ(support::FindLine(after, ours, shutdown + 1), -1) << ours;
}

TEST_F(Startup, UnknownRenderSystemFailsAfterResourcesAndKeepsRunning)
{
    auto environment = Environment();
    environment["VOTESCAPE_RENDER_SYSTEM"] = "Direct3D9 Rendering Subsystem";
    support::CChildProcess saver(support::SaverCommand({"-window"}), environment);
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "Failed to create IMap instance", 60s)) << support::ReadFile(LogPath());

    std::vector<std::string> lines = support::LogLines(LogPath());
    int resources = support::FindLine(lines, "Votescape::Created Resources");
    ASSERT_GE(resources, 0);
    EXPECT_EQ(support::FindLine(lines, "Votescape::Created Render System"), -1);
    EXPECT_EQ(lines.back(), "Failed to create IMap instance");
    EXPECT_NE(saver.Stderr().find("Failed to create IMap instance"), std::string::npos);
    // The box (standard error here) names what the engine lacks.
    EXPECT_NE(saver.Stderr().find("the engine cannot draw with \"Direct3D9 Rendering Subsystem\", only with \"OpenGL "
                                  "Rendering Subsystem\""),
              std::string::npos)
        << saver.Stderr();

    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(saver.Running());
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

TEST_F(Startup, UnreadableResourcesFileIsReportedAndSetUpGoesOn)
{
    // A resources file that cannot be opened: a link to a file in a folder that does not exist.
    std::string folder = support::AppDataDir(appData.Path());
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(appData.Path() + "/missing/resources.cfg", folder + "/resources.cfg");

    support::CChildProcess saver(support::SaverCommand({"-window"}), Environment());
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "CMap - An exception has occured : ", 60s)) << support::ReadFile(LogPath());
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "Requesting Votescape.xml from ", 10s)) << support::ReadFile(LogPath());

    std::vector<std::string> lines = support::LogLines(LogPath());
    EXPECT_EQ(support::FindLine(lines, "Votescape::Created Resources"), -1);
    EXPECT_EQ(support::FindLine(lines, "Votescape::Created Lights"), -1);
    std::string stderrText = saver.Stderr();
    // The box (standard error here) speaks plainly and names the file; the log keeps the engine's text.
    EXPECT_NE(stderrText.find("Votescape could not start the map: Cannot open file: " + folder + "/resources.cfg"),
              std::string::npos)
        << stderrText;

    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(saver.Running());
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

// A local poll document the saver cannot read (a stray '<', as a crash or a bad edit leaves
// it) is kept beside under the first free name, never over an older damaged copy, and the
// shipped one takes its place: the log says so before it reads it, and the map is drawn.
TEST_F(Startup, ADamagedLocalDocumentIsMovedAsideAndTheShippedOneDrawn)
{
    const std::string folder = support::AppDataDir(appData.Path());
    const std::string local = folder + "/Votescape.xml";
    const std::string shipped = support::ReadFile(support::SourceDir() + "/media/data/Votescape.xml");
    std::string damaged = shipped;
    damaged.insert(damaged.find('\n', damaged.find('\n') + 1) + 1, "<\n");
    std::filesystem::create_directories(folder);
    support::WriteFile(local + ".damaged", "an older damaged copy");
    support::WriteFile(local, damaged);

    support::CChildProcess saver(support::SaverCommand({"-window"}), Environment());
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "OnMessage : STATES_COMPLETE", 60s)) << support::ReadFile(LogPath());
    EXPECT_EQ(support::ReadFile(local), shipped);
    EXPECT_EQ(support::ReadFile(local + ".damaged"), "an older damaged copy");
    EXPECT_EQ(support::ReadFile(local + ".damaged-2"), damaged);

    std::vector<std::string> lines = support::LogLines(LogPath());
    int moved = support::FindLine(lines, "Votescape::Seeding ");
    ASSERT_GE(moved, 0) << support::ReadFile(LogPath());
    EXPECT_NE(lines[moved].find("Votescape.xml cannot be read: moved to "), std::string::npos) << lines[moved];
    EXPECT_NE(lines[moved].find("Votescape.xml.damaged-2, and the copy this version ships put in its place"),
              std::string::npos)
        << lines[moved];
    EXPECT_GT(support::FindLine(lines, "Votescape::CData Reading File"), moved);
    EXPECT_EQ(support::FindLine(lines, "An exception has occured"), -1);
    EXPECT_EQ(support::CountLines(lines, "CMap - State "), 51);
    EXPECT_NE(saver.Stderr().find("Votescape.xml cannot be read: moved to "), std::string::npos) << saver.Stderr();
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

// The engine files name the media folder of whichever executable ran first. When that folder
// is gone, the engine files seeding wrote are written again and the map comes up; a file the
// user changed is kept, and the log says which folder is missing.
TEST_F(Startup, AMediaFolderThatIsGoneHealsOrIsReported)
{
    const std::string gone = appData.Path() + "/removed-build/media";
    const std::string folder = support::AppDataDir(appData.Path());
    const std::string resources = folder + "/resources.cfg";
    const std::string seeded =
        support::ReplaceAll(support::ReadFile(support::SourceDir() + "/media/config/resources.cfg"), "@MEDIA_DIR@", gone);
    std::filesystem::create_directories(folder);

    for (bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "changed by the user" : "as seeded");
        support::WriteFile(resources, edited ? "# mine\n" + seeded : seeded);
        std::filesystem::remove(LogPath());
        support::CChildProcess saver(support::SaverCommand({"-window"}), Environment());
        if (!edited)
        {
            EXPECT_TRUE(support::WaitForLogLine(LogPath(), "OnMessage : STATES_COMPLETE", 60s)) << support::ReadFile(LogPath());
            std::string renewed = support::ReadFile(resources);
            EXPECT_EQ(renewed.find(gone), std::string::npos) << renewed;
            EXPECT_NE(renewed.find("/media/overlays"), std::string::npos) << renewed;
            EXPECT_NE(saver.Stderr().find("written again"), std::string::npos) << saver.Stderr();
            std::vector<std::string> lines = support::LogLines(LogPath());
            EXPECT_LT(support::FindLine(lines, "Votescape::Seeding "), support::FindLine(lines, "Votescape::Created Root"));
            EXPECT_GE(support::FindLine(lines, "resources.cfg named the folder " + gone + ", which is gone: written again"), 0)
                << support::ReadFile(LogPath());
        }
        else
        {
            ASSERT_TRUE(support::WaitForLogLine(LogPath(), "Failed to create IMap instance", 60s)) << support::ReadFile(LogPath());
            EXPECT_EQ(support::ReadFile(resources), "# mine\n" + seeded);
            std::vector<std::string> lines = support::LogLines(LogPath());
            EXPECT_GE(support::FindLine(lines, "CMap - Resource location " + gone + "/overlays does not exist"), 0);
            EXPECT_NE(saver.Stderr().find(gone + "/overlays, which does not exist"), std::string::npos) << saver.Stderr();
        }
        EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
    }
}

} // namespace
