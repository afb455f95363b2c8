// Application-data folders that cannot be used: start-up ends cleanly with "Failed to create
// IMap instance" and the reason, and nothing is read from or written to the working folder
// (a path relative to it used to load the engine plug-ins named there).
#include "Harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace
{

struct SFolderCase
{
    const char* what;
    std::map<std::string, std::string> environment;
    bool withoutPasswordEntry; // run as a user the password database does not know
    const char* reason;
};

// A user namespace mapping this user to an unknown one, when the system allows it.
bool CanRunAsUnknownUser()
{
    return std::system("unshare --user --map-user=54321 true >/dev/null 2>&1") == 0;
}

TEST(DataFolder, AFolderThatCannotBeUsedEndsStartUpWithTheReason)
{
    support::CVirtualDisplay display{{"1024x768x24", true}};
    ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
    support::CTempFolder temp{"e2e"};
    const SFolderCase cases[] = {
        {"XDG_DATA_HOME not valid UTF-8", {{"XDG_DATA_HOME", temp.Path() + "/caf\xe9"}}, false,
         "the application-data folder ($XDG_DATA_HOME, else the home folder) is not valid UTF-8"},
        {"a folder path of 300 characters", {{"XDG_DATA_HOME", temp.Path() + "/" + std::string(300, 'l')}}, false,
         "the application-data folder's path has 260 characters or more"},
        {"no HOME and no password entry", {{"XDG_DATA_HOME", ""}, {"HOME", ""}}, true,
         "no application-data folder: neither $XDG_DATA_HOME, $HOME nor the password database names one"},
    };
    // The saver's working folder: nothing may appear in it.
    const std::string work = temp.Path() + "/work";
    std::filesystem::create_directories(work);
    for (const SFolderCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.withoutPasswordEntry && !CanRunAsUnknownUser())
        {
            std::cout << "skipped (no user namespaces): " << c.what << std::endl;
            continue;
        }
        std::map<std::string, std::string> environment = c.environment;
        environment["DISPLAY"] = display.Name();
        environment["VOTESCAPE_NO_DIALOGS"] = "1";
        environment["VOTESCAPE_DATA_SERVER"] = "127.0.0.1:9";
        // Through env(1), which starts it in the working folder.
        std::vector<std::string> arguments = {"--chdir=" + work, support::SaverExecutable(), "-window"};
        if (c.withoutPasswordEntry)
            arguments.insert(arguments.begin(), {"--user", "--map-user=54321", "env"});
        support::CChildProcess saver(support::SaverCommand(arguments, c.withoutPasswordEntry ? "unshare" : "env"), environment);

        std::string expected = std::string("Votescape: Failed to create IMap instance: ") + c.reason;
        EXPECT_NE(saver.WaitForStderrLine(expected, 30s), "") << saver.Stderr();

        // Start-up ended; the saver runs without a map until it is stopped.
        EXPECT_TRUE(saver.Running()) << saver.Stderr();
        EXPECT_NE(saver.Stop(SIGTERM, 5s), -1) << saver.Stderr();
        EXPECT_TRUE(std::filesystem::is_empty(work)) << "files appeared in the working folder";
    }
}

} // namespace
