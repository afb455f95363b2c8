// The frames of a changed document beside an ordinary frame, in one run.
//
// The map is brought up in a 1920 x 1080 window on a private Xvfb with the shipped media and
// the shipped poll document (the download fails at once on a closed loopback port and the map
// falls back to the local file). Then, over and over, it is given the other of two documents in
// which every state's figures differ (the shipped one, and one with each state and district at
// 60-35), as the feed's new document reaches the window thread, and drawn on:
//   Apply       OnStatesChanged alone: the changes found and logged, 51 states' new records,
//               the tally counted and its slide started.
//   Update      Apply and the frame drawn right after it.
//   Transition  the frames while the 51 states cross-fade and the tally bar slides (1.5 s).
//   Ordinary    frames of the same scene once the change is over.
// The tick count stands still, so each frame moves the show on by 0.02 s and each kind of frame
// sees the same scene; the kinds take turns within each cycle, so they meet the same load of a
// shared machine. Reported: the window thread's real time per frame (mean and worst) and the
// process's processor time per frame (the software renderer draws on threads of its own), and
// the ratios to the ordinary frame.
// Run: bench/scene/update_frame_bench [--benchmark_min_time=...]
#include "bench/scene/SceneBenchShared.h"
#include "data/loader/IData.h"
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "scene/Map.h"
#include "simple/RefPtr.h"
#include "tests/support/ChangingFeed.h"
#include "tests/support/Files.h"
#include "tests/support/MapAccess.h"
#include "tests/support/VirtualDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace
{

const int kWidth = 1920;
const int kHeight = 1080;
const size_t kStates = 51;
// Frames of 0.02 s: the change lasts 75 of them. Those just before its end and just after are
// left out of both kinds.
const int kTransitionFrames = 70;
const int kSettleFrames = 10;
const int kOrdinaryFrames = 20;

IMap* g_map = nullptr;
DWORD g_tick = 0;

DWORD BenchTick()
{
    return g_tick;
}

using bench::ProcessCpuSeconds;
using bench::PumpMessages;

// The loader's reports of a document read for the benchmark: nobody listens.
struct SNoEvents : IData_Events
{
    void OnStateReady(const char*) override {}
    void OnStatesComplete(int) override {}
    void OnThreadFailed() override {}
    void OnStatesChanged(IData*) override {}
    void OnFeedChecked(bool, unsigned) override {}
};
SNoEvents g_noEvents;

// The time one kind of frame took: real time on this thread, processor time of the process.
struct SFrames
{
    double wall = 0, cpu = 0, worstWall = 0;
    long frames = 0;

    template <typename Work>
    void Time(Work work)
    {
        const double before = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ProcessCpuSeconds() - before;
        wall += wallSeconds;
        worstWall = std::max(worstWall, wallSeconds);
        ++frames;
    }
    double WallMs() const { return frames ? wall / frames * 1e3 : 0; }
    double CpuMs() const { return frames ? cpu / frames * 1e3 : 0; }
};

SFrames g_apply, g_update, g_transition, g_ordinary;
Simple::CRefPtr<IData> g_documents[2];
int g_next = 1; // the shipped document is drawn first

void Cycle(benchmark::State& state)
{
    CMap& map = CMapTestAccess::Of(g_map);
    for (auto _ : state)
    {
        IData* document = g_documents[g_next].Get();
        g_next = 1 - g_next;
        g_update.Time([&] {
            g_apply.Time([&] { map.OnStatesChanged(document); });
            g_map->RenderFrame();
        });
        for (int i = 0; i < kTransitionFrames; ++i)
            g_transition.Time([] { g_map->RenderFrame(); });
        for (int i = 0; i < kSettleFrames; ++i)
            g_map->RenderFrame();
        for (int i = 0; i < kOrdinaryFrames; ++i)
            g_ordinary.Time([] { g_map->RenderFrame(); });
    }
    state.counters["ordinary_ms"] = g_ordinary.WallMs();
    state.counters["update_ms"] = g_update.WallMs();
    state.counters["transition_ms"] = g_transition.WallMs();
}

void Print(const char* kind, const SFrames& frames)
{
    std::printf("%-11s %6ld frames: real %7.2f ms mean, %7.2f ms worst; processor %7.2f ms; real / ordinary %.2f, "
                "processor / ordinary %.2f\n",
                kind, frames.frames, frames.WallMs(), frames.worstWall * 1e3, frames.CpuMs(),
                g_ordinary.WallMs() > 0 ? frames.WallMs() / g_ordinary.WallMs() : 0,
                g_ordinary.CpuMs() > 0 ? frames.CpuMs() / g_ordinary.CpuMs() : 0);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    support::CVirtualDisplay display;
    if (!bench::StartPrivateDisplay(display))
        return 1;
    support::CTempFolder xdg("update-frame-bench");
    setenv("XDG_DATA_HOME", xdg.Path().c_str(), 1);
    const std::string appData =
        support::WriteEngineFiles(xdg.Path(), std::string(VOTESCAPE_SOURCE_DIR) + "/media", VOTESCAPE_OGRE_PLUGIN_DIR);
    auto file = [&](const char* name) { return appData + "/" + name; };

    // The two documents, read as the loader reads a download.
    const std::string shipped = support::ShippedPollDocument();
    const std::string changed = support::WithDate(support::Everywhere(shipped, 60, 35), "Changed");
    support::WriteFile(file("Changed.xml"), changed);
    if (FAILED(CreateFileData(&g_noEvents, file("VotescapePoint.xml").c_str(), file("Votescape.xml").c_str(),
                              g_documents[0].Receive())) ||
        FAILED(CreateFileData(&g_noEvents, file("VotescapePoint.xml").c_str(), file("Changed.xml").c_str(),
                              g_documents[1].Receive())))
    {
        std::fprintf(stderr, "the documents did not read\n");
        return 1;
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"VotescapeUpdateBench";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"VotescapeUpdateBench", u"Votescape bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                  0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window ||
        FAILED(CreateMap(kWidth, kHeight, file("plugins.cfg").c_str(), file("ogre.cfg").c_str(),
                         file("Votescape.log").c_str(), file("resources.cfg").c_str(), file("Votescape.xml").c_str(),
                         file("VotescapePoint.xml").c_str(), window, &g_map)))
    {
        std::fprintf(stderr, "the map did not start\n");
        return 1;
    }
    // The failed download and the local file's states arrive through this thread's loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (CMapTestAccess::EntityCount(g_map) < kStates || CMapTestAccess::TexturesPending(g_map))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf(stderr, "the map did not come up with all states\n");
            return 1;
        }
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        g_map->RenderFrame();
    }
    // A steady scene in the overview: the intro flight over, the lights wandering.
    g_tick = GetTickCount();
    SetTickSourceForTesting(BenchTick);
    for (int i = 0; i < 250; ++i)
        g_map->RenderFrame();

    benchmark::RegisterBenchmark("UpdateCycle", Cycle)->Iterations(12)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nOverview at %dx%d, every state changing (the window thread's real time, the process's processor "
                "time):\n",
                kWidth, kHeight);
    Print("ordinary", g_ordinary);
    Print("update", g_update);
    Print("transition", g_transition);
    std::printf("apply alone %.3f ms mean, %.3f ms worst\n", g_apply.WallMs(), g_apply.worstWall * 1e3);

    g_map->Release();
    g_documents[0] = nullptr;
    g_documents[1] = nullptr;
    DestroyWindow(window);
    benchmark::Shutdown();
    return 0;
}
