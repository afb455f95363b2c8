// Votescape under Debian's real XScreenSaver daemon, run as an ordinary user (the daemon
// refuses to run display modes as root): activated and deactivated ten times, each stop must
// be "exited normally with SIGTERM" in XScreenSaver's own log, the saver writes nothing
// there, the map shows while it is active, and nothing is left running afterwards.
#include "Harness.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{

// Made by scripts/test.sh (votescape_test_user in scripts/deps.sh).
const char kUser[] = "votescape-e2e";
const int kRounds = 10;

// One display mode, selected: this build's saver, named by its full path (the daemon puts its
// own folder, /usr/libexec/xscreensaver, before $PATH, where an installed package's votescape
// would be found first); no locking, no cycling, no automatic blanking. The fade is kept:
// XScreenSaver reaps the stopped mode while it fades back, and writes how the mode ended only
// if it ended by then (three seconds leave room on a loaded machine).
std::string Settings(const std::string& saver)
{
    return "mode:\t\tone\n"
           "selected:\t0\n"
           "timeout:\t1:00:00\n"
           "cycle:\t\t0:00:00\n"
           "lock:\t\tFalse\n"
           "splash:\t\tFalse\n"
           "dpmsEnabled:\tFalse\n"
           "fade:\t\tTrue\n"
           "unfade:\t\tTrue\n"
           "fadeSeconds:\t0:00:03\n"
           "programs:\t\t\t\t\t\t\t\t      \\\n"
           "  GL: " + saver + " -root\t\t\t\t\t\t    \\n\\\n"
           "\n";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// XScreenSaver's log lines about the display mode (named by its full path in the settings).
const std::regex forked("forked \"[^\"]*/votescape[^\"]*\" in pid ([0-9]+)");
const std::regex ended("child pid ([0-9]+) \\((?:[^)]*/)?votescape\\) exited ([^\\n]*)");
const std::regex gfxEnded("xscreensaver-gfx exited");

int Count(const std::string& text, const std::regex& pattern)
{
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// The processes of this run: those whose environment holds the run's mark, which the daemon
// hands down to everything it starts (its helpers, the savers), orphans included. The user is
// shared with other runs on the machine, so owning it says nothing.
std::vector<std::string> Leftovers(const std::string& mark)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string environment = support::ReadFile(entry.path() / "environ");
        if (environment.find(std::string(1, '\0') + mark + '\0') != std::string::npos ||
            environment.compare(0, mark.size() + 1, mark + '\0') == 0)
            found.push_back(pid + " " + support::ReadFile(entry.path() / "comm"));
    }
    return found;
}

class XScreenSaverDaemon : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root, to run XScreenSaver as the user " << kUser;
        struct passwd* entry = getpwnam(kUser);
        ASSERT_NE(entry, nullptr) << "no user " << kUser << ": scripts/test.sh creates it";
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
        ASSERT_TRUE(fs::exists("/usr/bin/xscreensaver")) << "xscreensaver is not installed";
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";

        // A home of this run's own (the user is shared with other runs): its settings, its
        // application-data folder; and this build's saver, linked from a folder the user can
        // read.
        fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
        m_home = folder.Path() + "/home";
        fs::create_directories(m_home);
        ASSERT_EQ(chown(m_home.c_str(), m_uid, m_gid), 0);
        std::ofstream(m_home + "/.xscreensaver") << Settings(folder.Path() + "/bin/votescape");
        ASSERT_EQ(chown((m_home + "/.xscreensaver").c_str(), m_uid, m_gid), 0);
        fs::create_directories(folder.Path() + "/bin");
        fs::create_symlink(support::SaverExecutable(), folder.Path() + "/bin/votescape");
        m_log = folder.Path() + "/xscreensaver.log";
        m_stops = folder.Path() + "/stops.txt";
        for (const std::string& file : {m_log, m_stops})
        {
            std::ofstream(file).close();
            ASSERT_EQ(chown(file.c_str(), m_uid, m_gid), 0);
        }
        m_mark = "VOTESCAPE_TEST_RUN=" + folder.Path();
    }

    void TearDown() override
    {
        if (daemon && daemon->Running())
            daemon->Stop(SIGTERM, 10s);
    }

    // A command as the user, in the user's environment on our display; its output.
    std::string AsUser(const std::string& command)
    {
        return support::RunAndCapture("runuser -u " + std::string(kUser) + " -- env -i HOME='" + m_home +
                                      "' USER=" + kUser + " DISPLAY=" + display.Name() + " '" + m_mark + "' " +
                                      command + " 2>&1");
    }

    std::string Log() { return support::ReadFile(m_log); }

    // The daemon as the user, with this build's saver in its settings; the savers report their
    // stops to m_stops.
    void StartDaemon()
    {
        daemon = std::make_unique<support::CChildProcess>(
            std::vector<std::string>{"runuser", "-u", kUser, "--", "env", "-i", "HOME=" + m_home,
                                     std::string("USER=") + kUser, "DISPLAY=" + display.Name(), m_mark,
                                     "PATH=/usr/bin:/bin", "VOTESCAPE_DATA_SERVER=127.0.0.1:9", "VOTESCAPE_NO_DIALOGS=1",
                                     "VOTESCAPE_STOP_REPORT=" + m_stops, "xscreensaver", "-no-splash", "-log", m_log},
            std::map<std::string, std::string>{});
        ASSERT_TRUE(WaitForLog(std::regex("xscreensaver-auth exited"), 1, 30s)) << Log() << daemon->Stderr();
    }

    // Every line of XScreenSaver's log is its own (its banner is indented or framed in #):
    // the saver's standard error is that log, and the saver says nothing.
    void ExpectOnlyXScreenSaversLines()
    {
        for (const std::string& line : Lines(Log()))
        {
            if (!line.empty() && line[0] != '\t' && line[0] != '#')
            {
                EXPECT_EQ(line.rfind("xscreensaver", 0), 0u) << "not XScreenSaver's: " << line;
            }
        }
    }

    // Ends the daemon, then checks that each of the savers it ran ended normally with SIGTERM
    // (rounds of them) and said nothing in its log.
    void ExitDaemonExpectingNormalEnds(int rounds)
    {
        AsUser("xscreensaver-command -exit");
        EXPECT_NE(daemon->Wait(20s), -1) << "the daemon did not exit";
        std::string log = Log();
        int normal = 0;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), ended); it != std::sregex_iterator(); ++it)
        {
            EXPECT_EQ((*it)[2].str(), "normally with SIGTERM") << (*it)[0].str();
            normal += (*it)[2].str() == "normally with SIGTERM";
        }
        EXPECT_EQ(normal, rounds);
        ExpectOnlyXScreenSaversLines();
    }

    // Polls XScreenSaver's log until the pattern has matched count times.
    bool WaitForLog(const std::regex& pattern, int count, std::chrono::seconds limit)
    {
        return support::WaitUntil([&] { return Count(Log(), pattern) >= count; }, limit, 100ms);
    }

    support::CVirtualDisplay display{{"1024x768x24", true}};
    support::CTempFolder folder{"e2e"};
    std::unique_ptr<support::CChildProcess> daemon;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    std::string m_home, m_log, m_stops;
    std::string m_mark; // in the environment of everything this run starts as the user
};

TEST_F(XScreenSaverDaemon, TenActivationsEachStopNormallyBySigtermQuietlyWithTheMapShown)
{
    StartDaemon();
    if (HasFatalFailure())
        return;

    for (int round = 1; round <= kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        AsUser("xscreensaver-command -activate");
        ASSERT_TRUE(WaitForLog(forked, round, 60s)) << Log();
        std::string log = Log();
        std::smatch match;
        std::string pid;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), forked); it != std::sregex_iterator(); ++it)
            pid = (*it)[1];
        if (round == 1)
        {
            // XScreenSaver's forked child becomes the saver once it has run exec.
            fs::path exe;
            for (int i = 0; i < 100 && exe != support::SaverExecutable(); ++i)
            {
                std::error_code error;
                exe = fs::read_symlink("/proc/" + pid + "/exe", error);
                std::this_thread::sleep_for(50ms);
            }
            EXPECT_EQ(exe, support::SaverExecutable()) << "XScreenSaver ran another votescape";
        }

        // The map: the screen is no longer black (XScreenSaver blanks it first).
        std::string shot = support::ScreenshotPath("xscreensaver-round-" + std::to_string(round));
        EXPECT_GT(support::WaitUntilBrighter(display.Name(), shot, 0.01, 60s), 0.01) << "no map while active: " << shot;
        if (round == 1)
            std::cout << "Screenshot under XScreenSaver: " << shot << std::endl;

        AsUser("xscreensaver-command -deactivate");
        ASSERT_TRUE(WaitForLog(ended, round, 30s)) << Log();
        // Faded back before the next round: activating while XScreenSaver's drawing process
        // still fades makes the daemon start another one of its own. (It does not always
        // write that line, so this only waits.)
        WaitForLog(gfxEnded, round, 10s);
    }

    ExitDaemonExpectingNormalEnds(kRounds);

    // A saver that has ended can stay in the process table while the kernel frees its memory:
    // 18 to 21 s were seen on a machine with no processor to spare.
    std::vector<std::string> left;
    support::WaitUntil(
        [&] {
            left = Leftovers(m_mark);
            return left.empty();
        },
        30s, 200ms);
    EXPECT_TRUE(left.empty()) << "still running: " << testing::PrintToString(left);
}

// Stops at random moments of start-up, as a person coming back does: each "exited normally
// with SIGTERM", nothing of ours in XScreenSaver's log (a stop in the first half second
// printed that there was no window to draw into), and each within half a second by the
// saver's own account. VOTESCAPE_STOP_ROUNDS sets the number (scripts/stress.sh: 100).
TEST_F(XScreenSaverDaemon, StopsAtRandomMomentsOfStartUpEndNormallyQuietlyAndPromptly)
{
    const char* given = std::getenv("VOTESCAPE_STOP_ROUNDS");
    const int rounds = given && std::atoi(given) > 0 ? std::atoi(given) : 4;
    StartDaemon();
    if (HasFatalFailure())
        return;
    std::mt19937 random(unsigned(std::time(nullptr)));
    for (int round = 1; round <= rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        AsUser("xscreensaver-command -activate");
        ASSERT_TRUE(WaitForLog(forked, round, 60s)) << Log();
        // From the fork to the first frames of the map.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        AsUser("xscreensaver-command -deactivate");
        ASSERT_TRUE(WaitForLog(ended, round, 30s)) << Log();
        WaitForLog(gfxEnded, round, 10s);
    }
    ExitDaemonExpectingNormalEnds(rounds);

    // A saver signalled before it could take the signal (in its first instant) reports nothing.
    std::vector<long> took;
    for (const std::string& line : Lines(support::ReadFile(m_stops)))
    {
        long ms = -1;
        char how[32] = "";
        ASSERT_EQ(std::sscanf(line.c_str(), "stop SIGTERM %ld ms %31[a-z ]", &ms, how), 2) << line;
        EXPECT_LE(ms, 500) << line;
        took.push_back(ms);
    }
    ASSERT_FALSE(took.empty());
    std::sort(took.begin(), took.end());
    std::cout << rounds << " stops under XScreenSaver, " << took.size() << " reported by the saver: slowest "
              << took.back() << " ms, median " << took[took.size() / 2] << " ms" << std::endl;
}

} // namespace
