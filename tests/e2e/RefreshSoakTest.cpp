// A long run of checks of the feed (VOTESCAPE_SOAK_REFRESHES of them, a second apart; skipped
// when it is not set: VOTESCAPE_SOAK_REFRESHES=500 e2e_tests --gtest_filter='RefreshSoak.*'): every other check brings a
// changed document and the rest are 304s. The saver's resident memory is sampled as it goes and
// must end within 5 MB of where it stood after the first checks; then, with a 20 s interval, the
// threads' context switches show that the loader's worker sleeps between checks without once
// waking. The table names the others: the window thread and llvmpipe's threads draw each
// frame; the state textures' decoder wakes once a texture as it decodes the 51 queued when the
// states arrive, which is when the wait starts; the rest (the stop watcher, the engine's and the
// driver's queues) sleep.
#include "Harness.h"

#include "tests/support/ChangingFeed.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

using namespace std::chrono_literals;
using support::CChangingFeed;
using support::CTestHttpServer;

namespace
{

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Each thread's context switches so far (voluntary and not), by thread id, with its name.
struct SThread
{
    std::string name;
    long switches = 0;
};
std::map<int, SThread> Threads(pid_t pid)
{
    std::map<int, SThread> threads;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        std::ifstream status(task.path() / "status");
        SThread thread;
        for (std::string line; std::getline(status, line);)
        {
            if (line.rfind("Name:", 0) == 0)
                thread.name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.find("ctxt_switches:") != std::string::npos)
                thread.switches += std::atol(line.c_str() + line.find(':') + 1);
        }
        threads[std::atoi(task.path().filename().c_str())] = thread;
    }
    return threads;
}

// The other document: ten states to the other side.
std::string Changed(const std::string& document)
{
    std::string changed = document;
    for (const char* state : {"Pennsylvania", "Michigan", "Wisconsin", "Georgia", "Arizona", "Nevada",
                              "North Carolina", "Virginia", "Minnesota", "New Hampshire"})
    {
        std::regex record(std::string("(name=\"") + state + "\"[^>]* republican=\")(\\d+)(\" democrat=\")(\\d+)\"");
        changed = std::regex_replace(changed, record, "$1$4$3$2\"");
    }
    return support::WithDate(changed, "Changed");
}

class RefreshSoak : public support::SaverFixture
{
protected:
    std::map<std::string, std::string> Environment(unsigned short port, int seconds) const
    {
        return SaverFixture::Environment({{"VOTESCAPE_DATA_SERVER", "127.0.0.1:" + std::to_string(port)},
                                          {"VOTESCAPE_REFRESH_SECONDS", std::to_string(seconds)}});
    }
};

TEST_F(RefreshSoak, MemoryStaysAndTheWorkerSleepsBetweenChecks)
{
    const char* wanted = std::getenv("VOTESCAPE_SOAK_REFRESHES");
    if (!wanted || std::atoi(wanted) <= 0)
        GTEST_SKIP() << "VOTESCAPE_SOAK_REFRESHES is not set (VOTESCAPE_SOAK_REFRESHES=500 for the full soak)";
    const int refreshes = std::atoi(wanted);
    const std::string documents[] = {support::ShippedPollDocument(), Changed(support::ShippedPollDocument())};

    CChangingFeed feed;
    feed.Publish(documents[0], "\"0\"");
    CTestHttpServer server(feed.Handler());
    support::CChildProcess saver(support::SaverCommand({"-root"}), Environment(server.Port(), 1));
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "OnMessage : STATES_COMPLETE", 120s)) << support::ReadFile(LogPath());

    // Every other request answered with the other document, the rest 304.
    const int warm = 50;
    long startKb = 0, lowestKb = 0, highestKb = 0, lastKb = 0;
    std::string samples;
    for (int answered = 1; answered <= refreshes + 1; ++answered)
    {
        while (feed.Requests() < answered && saver.Running())
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(saver.Running()) << saver.Stderr();
        if (answered % 2 == 0)
            feed.Publish(documents[answered / 2 % 2], "\"" + std::to_string(answered) + "\"");
        if (answered % warm == 0)
        {
            lastKb = ResidentKb(saver.Pid());
            if (answered == warm)
                startKb = lowestKb = highestKb = lastKb;
            lowestKb = std::min(lowestKb, lastKb);
            highestKb = std::max(highestKb, lastKb);
            samples += " " + std::to_string(lastKb / 1024.0).substr(0, 5);
        }
    }
    std::vector<std::string> lines = support::LogLines(LogPath());
    int changes = support::CountLines(lines, "CMap - The feed of ");
    int unchanged = support::CountLines(lines, "CData: The feed has not changed (304 Not Modified)");
    std::printf("%d checks: %d new documents drawn, %d answered 304, %d failed\n", refreshes, changes, unchanged,
                support::CountLines(lines, "CData: The feed could not be checked"));
    std::printf("resident memory every %d checks (MiB):%s\n", warm, samples.c_str());
    std::printf("from check %d to the last: %+ld KiB (lowest %ld, highest %ld KiB)\n", warm, lastKb - startKb,
                lowestKb, highestKb);
    EXPECT_GE(changes, refreshes / 2 - 2);
    EXPECT_LE(std::labs(lastKb - startKb), 5 * 1024);
    EXPECT_EQ(saver.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));

    // Checks 20 s apart: the threads between two checks, and during one.
    std::filesystem::remove(LogPath());
    support::CChildProcess waiting(support::SaverCommand({"-root"}), Environment(server.Port(), 20));
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "OnMessage : STATES_COMPLETE", 120s)) << support::ReadFile(LogPath());
    ASSERT_TRUE(support::WaitForLogLine(LogPath(), "CData: Next check of the feed in 2", 30s));
    int requests = feed.Requests();
    std::map<int, SThread> waitBegins = Threads(waiting.Pid());
    std::this_thread::sleep_for(15s);
    std::map<int, SThread> waitEnds = Threads(waiting.Pid());
    while (feed.Requests() == requests)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(2s);
    std::map<int, SThread> checked = Threads(waiting.Pid());
    int workers = 0;
    std::printf("context switches of each thread in 15 s of waiting, then through the check:\n");
    for (const auto& [id, thread] : waitBegins)
    {
        if (!waitEnds.count(id) || !checked.count(id))
            continue;
        long waiting = waitEnds[id].switches - thread.switches;
        long checking = checked[id].switches - waitEnds[id].switches;
        std::printf("  %6d %-16s %6ld %6ld\n", id, thread.name.c_str(), waiting, checking);
        // The loader's worker, the one thread CreateThread starts ("vs-thread-N"): asleep
        // while waiting, awake for the check.
        if (thread.name.rfind("vs-thread-", 0) != 0)
            continue;
        ++workers;
        EXPECT_EQ(waiting, 0) << "the loader's worker woke between checks";
        EXPECT_GT(checking, 0) << "the loader's worker did not run the check";
    }
    EXPECT_EQ(workers, 1);
    EXPECT_EQ(waiting.Stop(SIGTERM, 5s), support::DiedOf(SIGTERM));
}

} // namespace
