// The Debian package: built with CPack from this build, it holds what `cmake --install
// --prefix /usr` lays out, declares its dependencies, passes lintian without errors, and
// installed with dpkg (into a root of its own) gives a saver that draws the map; removing
// it leaves nothing behind.
#include "Harness.h"
#include "votescape/version.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{

const char kPackageFile[] = "votescape_" VOTESCAPE_VERSION "_amd64.deb";

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Regular files and links below the folder, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& folder)
{
    std::set<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory() || entry.is_symlink())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// The files of the package below /usr, from its table of contents.
std::set<std::string> FilesOfPackage(const std::string& package)
{
    std::set<std::string> files;
    std::istringstream listing(support::RunAndCapture("dpkg-deb --contents " + Quote(package)));
    for (std::string line; std::getline(listing, line);)
    {
        if (line.empty() || line[0] == 'd')
            continue;
        size_t at = line.find(" ./usr/");
        if (at != std::string::npos)
            files.insert(line.substr(at + 7, line.find(" -> ") == std::string::npos ? std::string::npos
                                                                                   : line.find(" -> ") - at - 7));
    }
    return files;
}

class Package : public ::testing::Test
{
protected:
    // scripts/test.sh builds the package before the tests (CPack takes a while on a loaded
    // machine); when it is missing or older than the executable, it is built here.
    static void SetUpTestSuite()
    {
        s_folder = VOTESCAPE_BUILD_DIR "/packages";
        std::string package = s_folder + "/" + kPackageFile;
        std::error_code error;
        if (!fs::exists(package) || fs::last_write_time(package, error) < fs::last_write_time(support::SaverExecutable(), error))
            s_output = support::RunAndCapture("cpack --config " VOTESCAPE_BUILD_DIR "/CPackConfig.cmake -B " +
                                              Quote(s_folder) + " 2>&1");
    }

    void SetUp() override
    {
        m_package = s_folder + "/" + kPackageFile;
        ASSERT_TRUE(fs::exists(m_package)) << s_output;
    }

    std::string Field(const std::string& name)
    {
        std::string value = support::RunAndCapture("dpkg-deb --field " + Quote(m_package) + " " + name);
        return value.substr(0, value.find_last_not_of('\n') + 1);
    }

    static std::string s_folder;
    static std::string s_output;
    std::string m_package;
};
std::string Package::s_folder;
std::string Package::s_output;

TEST_F(Package, HoldsTheInstalledLayoutAndDeclaresWhatItNeeds)
{
    EXPECT_EQ(Field("Package"), "votescape");
    EXPECT_EQ(Field("Version"), VOTESCAPE_VERSION); // the same as --version and the dialog
    EXPECT_EQ(Field("Architecture"), "amd64");
    std::string depends = Field("Depends");
    const bool withFeed = *VOTESCAPE_FEED != '\0';
    for (const char* needed : {"libogre1.12", "libexpat1", "libcurl4", "libx11-6", "libc6", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " missing from: " << depends;
    EXPECT_EQ(depends.find("libcsv3") != std::string::npos, withFeed) << depends;
    EXPECT_EQ(Field("Recommends"), "xscreensaver");

    support::CTempFolder prefix{"e2e"};
    std::string output = support::RunAndCapture("'" VOTESCAPE_CMAKE_COMMAND "' --install '" VOTESCAPE_BUILD_DIR
                                                "' --prefix " + Quote(prefix.Path()) + " 2>&1");
    std::set<std::string> installed = FilesBelow(prefix.Path());
    ASSERT_FALSE(installed.empty()) << output;
    EXPECT_EQ(FilesOfPackage(m_package), installed);
    for (const char* file : {"libexec/xscreensaver/votescape", "share/xscreensaver/config/votescape.xml",
                             "share/doc/votescape/copyright", "share/doc/votescape/changelog.gz",
                             "share/man/man6/votescape.6.gz", "share/votescape/media/config/resources.cfg"})
        EXPECT_EQ(installed.count(file), 1u) << file;
    for (const char* file : {"bin/votescape-feed", "share/man/man1/votescape-feed.1.gz"})
        EXPECT_EQ(installed.count(file), withFeed ? 1u : 0u) << file;
    std::string copyright = support::ReadFile(prefix.Path() + "/share/doc/votescape/copyright");
    for (const char* source : {"U.S. Census Bureau", "us-atlas", "Federal Election Commission"})
        EXPECT_NE(copyright.find(source), std::string::npos) << source;

    // Debian's own check: errors fail, warnings are shown.
    std::string report = support::RunAndCapture("lintian --tag-display-limit 0 " + Quote(m_package) + " 2>&1");
    std::cout << "lintian:\n" << report << std::endl;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

TEST_F(Package, InstalledWithDpkgItDrawsTheMapAndRemovesCleanly)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "dpkg installs as root only";
    // A root of its own with an empty package database: the machine's stays untouched. Its
    // dependencies are the machine's, so dpkg is told not to look for them there.
    support::CTempFolder root{"e2e"};
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root.Path() + "/" + folder);
    support::WriteFile(root.Path() + "/var/lib/dpkg/status", "");
    support::WriteFile(root.Path() + "/var/lib/dpkg/available", "");
    std::string dpkg = "dpkg --root=" + Quote(root.Path()) + " --log=/dev/null --force-depends ";
    std::string output = support::RunAndCapture(dpkg + "--install " + Quote(m_package) + " 2>&1; echo status=$?");
    ASSERT_NE(output.find("status=0"), std::string::npos) << output;

    std::string executable = root.Path() + "/usr/libexec/xscreensaver/votescape";
    ASSERT_TRUE(fs::exists(executable));
    support::CVirtualDisplay display{{"1024x768x24", true}};
    ASSERT_TRUE(display.Ok());
    support::CTempFolder appData{"e2e"};
    {
        support::CChildProcess saver(support::SaverCommand({"-window"}, executable),
                         {{"DISPLAY", display.Name()}, {"XDG_DATA_HOME", appData.Path()}, {"VOTESCAPE_NO_DIALOGS", "1"},
                          {"VOTESCAPE_DATA_SERVER", "127.0.0.1:9"}, {"VOTESCAPE_MEDIA_DIR", ""}});
        std::string log = support::AppDataDir(appData.Path()) + "/Votescape.log";
        ASSERT_TRUE(support::WaitForLogLine(log, "OnMessage : STATES_COMPLETE", 60s)) << support::ReadFile(log) << saver.Stderr();
        std::string resources = support::ReadFile(support::AppDataDir(appData.Path()) + "/resources.cfg");
        EXPECT_NE(resources.find(root.Path() + "/usr/share/votescape/media"), std::string::npos) << resources;
        std::string shot = support::ScreenshotPath("installed-package");
        EXPECT_GT(support::WaitUntilBrighter(display.Name(), shot, 0.01, 30s), 0.01)
            << "the installed saver drew nothing: " << shot;
        EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM)) << saver.Stderr();
        EXPECT_EQ(saver.Stderr(), "");
    }

    output = support::RunAndCapture(dpkg + "--purge votescape 2>&1; echo status=$?");
    ASSERT_NE(output.find("status=0"), std::string::npos) << output;
    std::set<std::string> left = FilesBelow(root.Path() + "/usr");
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

} // namespace
