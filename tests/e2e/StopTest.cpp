// Stops at random moments, from the first instant of start-up through loading to the full
// show (and more closely in the first three seconds): SIGTERM or SIGINT, and a borrowed
// window destroyed by its owner with and without a signal. Every stop ends silently, the right way (by the signal, else status 0), within half
// a second by the saver's own account (VOTESCAPE_STOP_REPORT; the time seen from here is
// printed too, but a loaded machine stretches it), and a saver whose window is destroyed
// never grows beyond 100 MB over a normal run's peak (it once kept drawing into the gone
// window and grew by gigabytes).
//
// VOTESCAPE_STOP_ROUNDS sets the number of stops of each kind (scripts/stress.sh: 100),
// VOTESCAPE_STOP_SEED the random moments.
#include "Harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{

const char kStatesComplete[] = "OnMessage : STATES_COMPLETE";
const char kSetUpDone[] = "Votescape::Created Lights";
const long kStopLimitMs = 500;
const long kMemoryAllowanceKb = 100 * 1024;

int Rounds()
{
    const char* rounds = std::getenv("VOTESCAPE_STOP_ROUNDS");
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 3;
}

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The saver's account of one stop: "stop <cause> <ms> ms <orderly|cut short>".
struct SStopReport
{
    std::string cause;
    long ms = -1;
    std::string how;
};

std::vector<SStopReport> ReadReports(const std::string& path)
{
    std::vector<SStopReport> reports;
    std::istringstream in(support::ReadFile(path));
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        SStopReport report;
        std::string word, unit;
        fields >> word >> report.cause >> report.ms >> unit;
        std::getline(fields >> std::ws, report.how);
        if (word == "stop" && unit == "ms")
            reports.push_back(report);
    }
    return reports;
}

// Slowest and median per phase of the saver's life, as the stops found it.
class CFigures
{
public:
    explicit CFigures(std::string title) : m_title(std::move(title)) {}

    void Add(const std::string& phase, long ownMs, long outsideMs, long peakKb, bool cutShort)
    {
        Phase& entry = m_phases[phase];
        entry.own.push_back(ownMs);
        entry.outside.push_back(outsideMs);
        entry.cutShort += cutShort;
        m_peakKb = std::max(m_peakKb, peakKb);
    }

    void Print(long normalPeakKb) const
    {
        std::cout << m_title << ":" << std::endl;
        for (const auto& [phase, entry] : m_phases)
        {
            std::cout << "  " << phase << ": " << entry.own.size() << " stops, saver's own time slowest "
                      << Max(entry.own) << " ms, median " << Median(entry.own) << " ms (" << entry.cutShort
                      << " cut short at the limit); seen from outside slowest " << Max(entry.outside)
                      << " ms, median " << Median(entry.outside) << " ms" << std::endl;
        }
        if (normalPeakKb > 0)
            std::cout << "  peak memory " << m_peakKb / 1024 << " MiB (a normal run: " << normalPeakKb / 1024
                      << " MiB)" << std::endl;
    }

private:
    struct Phase
    {
        std::vector<long> own, outside;
        int cutShort = 0;
    };
    static long Max(const std::vector<long>& values) { return *std::max_element(values.begin(), values.end()); }
    static long Median(std::vector<long> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    std::string m_title;
    std::map<std::string, Phase> m_phases;
    long m_peakKb = 0;
};

class Stops : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        const char* seed = std::getenv("VOTESCAPE_STOP_SEED");
        s_seed = seed ? unsigned(std::strtoul(seed, nullptr, 10)) : unsigned(std::time(nullptr));
        std::cout << "random moments from seed " << s_seed << " (VOTESCAPE_STOP_SEED)" << std::endl;
    }

    void SetUp() override
    {
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        ASSERT_TRUE(x.Ok());
        m_random.seed(s_seed + unsigned(std::hash<std::string>()(
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name())));
    }

    std::map<std::string, std::string> Environment() const
    {
        return {{"DISPLAY", display.Name()},
                {"XDG_DATA_HOME", appData.Path()},
                {"VOTESCAPE_NO_DIALOGS", "1"},
                {"VOTESCAPE_DATA_SERVER", "127.0.0.1:9"}, // refused at once: the local copy
                {"VOTESCAPE_STOP_REPORT", ReportPath()}};
    }

    std::string LogPath() const { return support::AppDataDir(appData.Path()) + "/Votescape.log"; }
    std::string ReportPath() const { return appData.Path() + "/stops.txt"; }

    std::unique_ptr<support::CChildProcess> Start(const std::vector<std::string>& arguments)
    {
        std::filesystem::remove(LogPath());
        std::filesystem::remove(ReportPath());
        return std::make_unique<support::CChildProcess>(support::SaverCommand(arguments), Environment());
    }

    // Where the saver's life is, by its log.
    std::string Phase()
    {
        std::string log = support::ReadFile(LogPath());
        if (log.find(kStatesComplete) != std::string::npos)
            return "show";
        if (log.find(kSetUpDone) != std::string::npos)
            return "loading";
        return "start-up";
    }

    // A normal run into a borrowed window of this size: the time from start to the full show
    // (the states complete and the 4 s intro flown), and its peak memory.
    void MeasureNormalRun(const support::ScreenRect& rect)
    {
        unsigned long window = x.CreateWindow(rect);
        ASSERT_NE(window, 0u);
        auto start = Clock::now();
        auto saver = Start({"-window-id", Hex(window)});
        ASSERT_TRUE(support::WaitForLogLine(LogPath(), kStatesComplete, 120s)) << support::ReadFile(LogPath());
        m_fullShowMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()) + 4000;
        std::this_thread::sleep_for(5s);
        ASSERT_EQ(saver->Stop(SIGTERM, 10s), support::DiedOf(SIGTERM)) << saver->Stderr();
        m_normalPeakKb = saver->PeakRssKb();
        x.DestroyWindow(window);
        std::cout << "normal run: the full show after " << m_fullShowMs << " ms, peak memory "
                  << m_normalPeakKb / 1024 << " MiB" << std::endl;
    }

    std::chrono::milliseconds RandomMoment(long upToMs)
    {
        return std::chrono::milliseconds(std::uniform_int_distribution<long>(0, upToMs)(m_random));
    }

    // Waits for the stopped saver and checks its end; adds it to the figures.
    void CheckStop(support::CChildProcess& saver, int expectedStatus, Clock::time_point stoppedAt, const std::string& phase,
                   CFigures& figures, bool checkMemory)
    {
        int status = saver.Wait(10s);
        long outsideMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stoppedAt).count());
        if (status == -1)
        {
            ADD_FAILURE() << "still running 10 s after the stop, in " << phase << "; its threads:\n"
                          << saver.Threads() << saver.Backtraces();
            return;
        }
        std::string errors = saver.Stderr();
        std::vector<SStopReport> reports = ReadReports(ReportPath());
        if (reports.empty())
        {
            // Stopped before the saver could hear of it: by the default action of the signal in
            // its first instant, or (no signal) the window gone before the saver looked at it,
            // which it must say.
            bool early = !std::filesystem::exists(LogPath());
            EXPECT_TRUE(early) << "a stop without the saver's report, status " << status << "\n" << errors;
            if (expectedStatus == 0)
            {
                EXPECT_EQ(status, 1);
                EXPECT_NE(errors.find("there is no window"), std::string::npos) << errors;
            }
            else
            {
                EXPECT_EQ(status, expectedStatus);
                EXPECT_EQ(errors, "");
            }
            return;
        }
        EXPECT_EQ(status, expectedStatus) << "stopped in " << phase << "\n" << errors;
        EXPECT_EQ(errors, "") << "stopped in " << phase;
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_LE(reports[0].ms, kStopLimitMs) << "stopped in " << phase << ", " << reports[0].how;
        figures.Add(phase, reports[0].ms, outsideMs, saver.PeakRssKb(), reports[0].how == "cut short");
        if (checkMemory)
        {
            EXPECT_LE(saver.PeakRssKb(), m_normalPeakKb + kMemoryAllowanceKb)
                << "peak " << saver.PeakRssKb() / 1024 << " MiB, stopped in " << phase;
        }
    }

    // Stops in a borrowed window at random moments: the window destroyed, with the signal
    // before it when signal is not 0.
    void DestroyAtRandomMoments(int signal, const char* title)
    {
        const support::ScreenRect rect{0, 0, 640, 480};
        MeasureNormalRun(rect);
        if (HasFatalFailure())
            return;
        CFigures figures(title);
        for (int round = 0; round < Rounds(); ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round));
            unsigned long window = x.CreateWindow(rect);
            ASSERT_NE(window, 0u);
            auto saver = Start({"-window-id", Hex(window)});
            std::this_thread::sleep_for(RandomMoment(m_fullShowMs));
            std::string phase = Phase();
            auto stoppedAt = Clock::now();
            if (signal)
                kill(saver->Pid(), signal);
            x.DestroyWindow(window);
            CheckStop(*saver, signal ? support::DiedOf(signal) : 0, stoppedAt, phase, figures, true);
        }
        figures.Print(m_normalPeakKb);
    }

    support::CVirtualDisplay display{{"1024x768x24", true}};
    support::XClient x{display.Name()};
    support::CTempFolder appData{"e2e"};
    long m_fullShowMs = 0;
    long m_normalPeakKb = 0;
    std::mt19937 m_random;
    static unsigned s_seed;
};

unsigned Stops::s_seed = 0;

// As a person or a script stops it: SIGTERM or SIGINT at any moment, in a window of its own
// and in a borrowed one (left alive).
TEST_F(Stops, BySignalAtRandomMomentsWithinHalfASecondSilently)
{
    MeasureNormalRun(support::ScreenRect{0, 0, 640, 480});
    if (HasFatalFailure())
        return;
    CFigures figures("SIGTERM or SIGINT at random moments");
    for (int round = 0; round < Rounds(); ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        int signal = round % 2 ? SIGINT : SIGTERM;
        bool borrowed = round % 4 >= 2;
        unsigned long window = borrowed ? x.CreateWindow(support::ScreenRect{0, 0, 640, 480}) : 0;
        auto saver = Start(borrowed ? std::vector<std::string>{"-window-id", Hex(window)}
                                    : std::vector<std::string>{"-window", "-geometry", "640x480"});
        std::this_thread::sleep_for(RandomMoment(m_fullShowMs));
        std::string phase = Phase();
        auto stoppedAt = Clock::now();
        kill(saver->Pid(), signal);
        CheckStop(*saver, support::DiedOf(signal), stoppedAt, phase, figures, false);
        if (borrowed)
        {
            EXPECT_TRUE(x.Exists(window)) << "the saver destroyed a window it did not own";
            x.DestroyWindow(window);
        }
        else
            EXPECT_EQ(x.WaitForWindow("Votescape", 0ms), 0u) << "the window outlived the process";
    }
    figures.Print(0);
}

// The first seconds, where the engine is set up, the documents read and the state textures
// decoded: SIGTERM at a random moment of each of equal slices of the first three seconds, so
// that even a few rounds reach every part of start-up.
TEST_F(Stops, BySigtermAtRandomMomentsOfStartUpWithinHalfASecond)
{
    const long kStartUpMs = 3000;
    CFigures figures("SIGTERM at random moments of the first three seconds");
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const long sliceMs = kStartUpMs / rounds;
        auto saver = Start({"-window", "-geometry", "640x480"});
        std::this_thread::sleep_for(std::chrono::milliseconds(round * sliceMs) + RandomMoment(sliceMs));
        std::string phase = Phase();
        auto stoppedAt = Clock::now();
        kill(saver->Pid(), SIGTERM);
        CheckStop(*saver, support::DiedOf(SIGTERM), stoppedAt, phase, figures, false);
    }
    figures.Print(0);
}

// XScreenSaver's way, and a settings program's: the signal, and the window gone right after.
TEST_F(Stops, WhenTheBorrowedWindowGoesWithASignalAtRandomMoments)
{
    DestroyAtRandomMoments(SIGTERM, "SIGTERM with the borrowed window destroyed, at random moments");
}

// The owner takes its window away without a word: the saver draws nothing more and ends
// normally.
TEST_F(Stops, WhenTheBorrowedWindowIsDestroyedAtRandomMoments)
{
    DestroyAtRandomMoments(0, "the borrowed window destroyed at random moments, no signal");
}

} // namespace
