// The scheduling examples as installed: the systemd service and timer pass systemd-analyze
// verify (their program and manual page found where the install put them), and the cron line
// names the installed program.
#include "tests/support/Files.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace
{

TEST(Units, TheInstalledServiceAndTimerPassSystemdVerifyAndTheCronLineNamesTheProgram)
{
    support::CTempFolder prefix{"feed-install"};
    std::string output = support::RunAndCapture("'" VOTESCAPE_CMAKE_COMMAND "' --install '" VOTESCAPE_BUILD_DIR
                                                "' --component feed --prefix '" +
                                                prefix.Path() + "' 2>&1; echo \"status $?\"");
    ASSERT_NE(output.find("status 0"), std::string::npos) << output;
    const std::string examples = prefix.Path() + "/share/doc/votescape/examples/";
    const std::string program = prefix.Path() + "/bin/votescape-feed";

    // The manual page the units name, where man finds it.
    mkdir(prefix.File("man").c_str(), 0755);
    mkdir(prefix.File("man/man1").c_str(), 0755);
    support::WriteFile(prefix.File("man/man1/votescape-feed.1"),
                       support::ReadFile(VOTESCAPE_SOURCE_DIR "/doc/votescape-feed.1"));
    output = support::RunAndCapture("MANPATH='" + prefix.File("man") + "' systemd-analyze verify '" + examples +
                                    "votescape-feed.service' '" + examples + "votescape-feed.timer' 2>&1; echo \"status $?\"");
    EXPECT_EQ("status 0\n", output);

    std::string service = support::ReadFile(examples + "votescape-feed.service");
    for (const char* line : {"DynamicUser=yes\n", "StateDirectory=votescape-feed\n", "Type=oneshot\n"})
        EXPECT_NE(service.find(line), std::string::npos) << line;
    EXPECT_NE(service.find("ExecStart=" + program + " --quiet "), std::string::npos) << service;
    std::string cron = support::ReadFile(examples + "votescape-feed.cron");
    EXPECT_NE(cron.find("\n17 * * * * votescape-feed " + program + " --quiet "), std::string::npos) << cron;
    struct stat info;
    EXPECT_EQ(0, stat(program.c_str(), &info));
}

} // namespace
