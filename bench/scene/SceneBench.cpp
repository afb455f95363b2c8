// The cost of a frame of the map against what the engine alone needs for the same picture.
//
// One map is brought up in a 1024 x 768 window on a private Xvfb with the shipped media and
// the 51 states of the sample documents (the download fails at once on a closed loopback port
// and the map falls back to the local file, as the saver does). Then:
//   MapFrame    RenderFrame: the display-mode step, the camera, 51 state entities, the eight
//               light animations, and the engine's frame.
//   EngineFloor the same scene (same meshes, materials, lights, overlay, camera) rendered by
//               renderOneFrame alone, with every animation state disabled: no work of ours.
// Both report processor time of the whole process (the software renderer draws on threads
// of its own). The ratio of the two, the frame rate the 16 ms window timer delivers, the time
// from start to the first frame with all states and the peak memory are printed at the end.
#include "data/IData.h"
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "scene/Map.h"
#include "tests/support/Files.h"
#include "tests/support/VirtualDisplay.h"

#include <OgreAnimationState.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

class CMapTestAccess
{
public:
    static CMap& Of(IMap* map) { return *dynamic_cast<CMap*>(map); }
    static size_t EntityCount(IMap* map) { return Of(map).m_stateEntities.size(); }
    static Ogre::Root* Root(IMap* map) { return Of(map).m_root; }
};

namespace
{

const int kWidth = 1024;
const int kHeight = 768;
const size_t kStates = 51;

IMap* g_map = nullptr;
HWND g_window = nullptr;
DWORD g_tick = 0;
double g_mapCpuPerFrame = 0;
double g_floorCpuPerFrame = 0;

DWORD BenchTick()
{
    return g_tick;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// Brings the map up and returns the seconds from the call of CreateMap to the end of the first
// frame with all states; negative on failure.
double StartMap(const std::string& appData)
{
    auto file = [&](const char* name) { return appData + "/" + name; };
    auto start = std::chrono::steady_clock::now();
    if (FAILED(CreateMap(kWidth, kHeight, file("plugins.cfg").c_str(), file("ogre.cfg").c_str(),
                         file("Votescape.log").c_str(), file("resources.cfg").c_str(), file("Votescape.xml").c_str(),
                         file("VotescapePoint.xml").c_str(), g_window, &g_map)))
        return -1;
    // The failed download and the local file's states arrive through this thread's loop.
    auto deadline = start + std::chrono::seconds(120);
    while (CMapTestAccess::EntityCount(g_map) < kStates)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_map->RenderFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MapFrame(benchmark::State& state)
{
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        double before = ProcessCpuSeconds();
        g_map->RenderFrame();
        cpu += ProcessCpuSeconds() - before;
        ++frames;
    }
    g_mapCpuPerFrame = cpu / frames;
}

void EngineFloor(benchmark::State& state)
{
    Ogre::Root* root = CMapTestAccess::Root(g_map);
    Ogre::SceneManager* scene = root->getSceneManager("VotescapeSceneMgr");
    for (auto& animation : scene->getAnimationStates())
        animation.second->setEnabled(false);
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        double before = ProcessCpuSeconds();
        root->renderOneFrame();
        cpu += ProcessCpuSeconds() - before;
        ++frames;
    }
    g_floorCpuPerFrame = cpu / frames;
    if (g_floorCpuPerFrame > 0)
        state.counters["map_over_floor"] = g_mapCpuPerFrame / g_floorCpuPerFrame;
}

int g_timerFrames = 0;

void CALLBACK FrameTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    g_map->RenderFrame();
    ++g_timerFrames;
}

// The frames per second that a 16 ms window timer on the real clock delivers.
double TimerFrameRate(double seconds)
{
    SetTickSourceForTesting(nullptr);
    if (!SetTimer(g_window, 0, 16, FrameTimerProc))
        return -1;
    g_timerFrames = 0;
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::duration<double>(seconds);
    MSG message;
    while (std::chrono::steady_clock::now() < end)
    {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    KillTimer(g_window, 0);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return g_timerFrames / elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The server goes with this process however it ends.
    support::CVirtualDisplay display;
    if (!display.Start(support::SDisplayOptions{"1024x768x24", true, true}))
    {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
    setenv("VOTESCAPE_DATA_SERVER", "127.0.0.1:9", 1); // never leaves the machine
    // A temporary application-data folder with the engine files made from the shipped templates.
    support::CTempFolder xdg("scene-bench");
    setenv("XDG_DATA_HOME", xdg.Path().c_str(), 1);
    const std::string media = std::string(VOTESCAPE_SOURCE_DIR) + "/media";
    std::string appData =
        xdg.Path().empty() ? "" : support::WriteEngineFiles(xdg.Path(), media, VOTESCAPE_OGRE_PLUGIN_DIR);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"VotescapeSceneBench";
    RegisterClassW(&windowClass);
    g_window = CreateWindowExW(0, u"VotescapeSceneBench", u"Votescape bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    double firstFrame = g_window ? StartMap(appData) : -1;
    if (firstFrame < 0)
    {
        std::fprintf(stderr, "the map did not come up with all states\n");
        return 1;
    }

    // A steady scene: the tick count stands still inside the first display mode, so each frame
    // advances the animations by 0.02 s. The intro flight ends and the lights keep wandering.
    g_tick = GetTickCount();
    SetTickSourceForTesting(BenchTick);
    for (int i = 0; i < 250; ++i)
        g_map->RenderFrame();

    benchmark::RegisterBenchmark("MapFrame", MapFrame)
        ->MeasureProcessCPUTime()
        ->MinTime(3.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EngineFloor", EngineFloor)
        ->MeasureProcessCPUTime()
        ->MinTime(3.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    double frameRate = TimerFrameRate(5.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("\nprocessor time per frame: map %.3f ms, engine floor %.3f ms, ratio %.3f (goal <= 1.2)\n",
                g_mapCpuPerFrame * 1e3, g_floorCpuPerFrame * 1e3,
                g_floorCpuPerFrame > 0 ? g_mapCpuPerFrame / g_floorCpuPerFrame : 0.0);
    std::printf("frames per second from the 16 ms timer: %.1f\n", frameRate);
    std::printf("start to first frame with all %zu states: %.0f ms\n", kStates, firstFrame * 1e3);
    std::printf("peak memory (max resident set): %.1f MiB\n", usage.ru_maxrss / 1024.0);

    g_map->Release();
    DestroyWindow(g_window);
    benchmark::Shutdown();
    return 0;
}
