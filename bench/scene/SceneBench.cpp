// The cost of a frame of the map, against the same picture drawn by the fixed-function
// pipeline (the floor for it on this renderer) and by the lighting program the states
// shipped with before (the reference).
//
// A map is brought up in a 1920 x 1080 window on a private Xvfb with the shipped media and
// the 51 states of the sample documents (the download fails at once on a closed loopback port
// and the map falls back to the local file, as the saver does). Then, side by side, in the
// overview and in the close-up of a state the map fills the screen around (Missouri, marked,
// the others dimmed):
//   MapFrame            RenderFrame with the shipped materials.
//   FixedFunctionFloor  RenderFrame with every state material's fallback technique forced
//                       (lit per vertex by the fixed-function pipeline).
//   ReferenceProgram    RenderFrame with the earlier general per-pixel lighting program.
//   EngineAlone         the shipped scene rendered by renderOneFrame alone, animations off:
//                       no work of ours.
// All report processor time of the whole process (the software renderer draws on threads
// of its own) and the real time of a frame, which gives the frame rate the picture could
// reach on its own. At the end: the ratios, the frame rate the 16 ms window timer delivers and
// the processor use meanwhile, the time from CreateMap to the first frame with all states,
// the memory the state textures take once loaded, and the peak memory.
//
// --baseline-media=DIR brings a map up from another media folder first (for example that
// of an earlier commit: git worktree add /tmp/before <commit>), so that start-up and texture
// memory are compared in one run; each side starts twice, alternately, and the faster start
// counts. Start-up is timed to the first frame (the overlay), to the first frame with all
// states in their colours, and to the frame with every state texture loaded.
#include "bench/scene/SceneBenchShared.h"
#include "data/loader/IData.h"
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "scene/Map.h"
#include "tests/support/LightingSchemes.h"
#include "tests/support/MapAccess.h"
#include "tests/support/Files.h"
#include "tests/support/VirtualDisplay.h"

#include <OgreAnimationState.h>
#include <OgreMaterialManager.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace
{

const int kWidth = 1920;
const int kHeight = 1080;
const size_t kStates = 51;
const char kCloseUpState[] = "Missouri";

IMap* g_map = nullptr;
HWND g_window = nullptr;
DWORD g_tick = 0;
std::map<std::string, double> g_cpuPerFrame;  // "view/benchmark" -> seconds
std::map<std::string, double> g_wallPerFrame; // "view/benchmark" -> seconds

DWORD BenchTick()
{
    return g_tick;
}

using bench::ProcessCpuSeconds;
using bench::PumpMessages;

HWND MakeWindow()
{
    return CreateWindowExW(0, u"VotescapeSceneBench", u"Votescape bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                           kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
}

// Bytes the loaded state textures take, every mipmap level counted.
double StateTextureBytes()
{
    double bytes = 0;
    auto textures = Ogre::TextureManager::getSingleton().getResourceIterator();
    while (textures.hasMoreElements())
    {
        auto texture = Ogre::static_pointer_cast<Ogre::Texture>(textures.getNext());
        const std::string& name = texture->getName();
        if (!texture->isLoaded() || name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        uint32_t w = texture->getWidth(), h = texture->getHeight();
        for (uint32_t level = 0; level <= texture->getNumMipmaps(); ++level)
        {
            bytes += Ogre::PixelUtil::getMemorySize(w, h, 1, texture->getFormat());
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    return bytes;
}

struct SStart
{
    double firstFrame = -1; // to the end of the first frame (the overlay)
    double seconds = -1;    // to the end of the first frame with all states, in their colours
    double sharp = -1;      // to the end of the first frame with every state texture loaded
    double textureBytes = 0;
};

// Brings a map up in g_window, drawing a frame every 16 ms as the host's timer does; the times
// are from the call of CreateMap.
SStart StartMap(const std::string& appData)
{
    auto file = [&](const char* name) { return appData + "/" + name; };
    SStart result;
    auto start = std::chrono::steady_clock::now();
    if (FAILED(CreateMap(kWidth, kHeight, file("plugins.cfg").c_str(), file("ogre.cfg").c_str(),
                         file("Votescape.log").c_str(), file("resources.cfg").c_str(), file("Votescape.xml").c_str(),
                         file("VotescapePoint.xml").c_str(), g_window, &g_map)))
        return result;
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    g_map->RenderFrame();
    result.firstFrame = since();
    // The failed download and the local file's states arrive through this thread's loop.
    auto deadline = start + std::chrono::seconds(120);
    auto frame = [&] {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        g_map->RenderFrame();
    };
    while (CMapTestAccess::EntityCount(g_map) < kStates)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return result;
        frame();
    }
    result.seconds = since();
    while (CMapTestAccess::TexturesPending(g_map))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return result;
        frame();
    }
    g_map->RenderFrame();
    result.sharp = since();
    result.textureBytes = StateTextureBytes();
    return result;
}

// A map from the media folder started and stopped; the faster start of tries.
SStart TimeStart(const std::string& appData)
{
    g_window = MakeWindow();
    SStart result = g_window ? StartMap(appData) : SStart{};
    if (g_map)
        g_map->Release();
    g_map = nullptr;
    DestroyWindow(g_window);
    g_window = nullptr;
    PumpMessages();
    return result;
}

Ogre::Viewport* MapViewport()
{
    return CMapTestAccess::Root(g_map)->getRenderTarget("Sub Render Window")->getViewport(0);
}

// The three pictures take turns, one frame each, so that all three meet the same load of a
// shared machine and nearly the same moments of the show.
struct SScheme
{
    const char* name;
    std::string scheme;
};

void Schemes(benchmark::State& state, const std::string& view)
{
    const SScheme schemes[] = {{"MapFrame", Ogre::MaterialManager::DEFAULT_SCHEME_NAME},
                               {"FixedFunctionFloor", support::kFixedFunctionScheme},
                               {"ReferenceProgram", support::kReferenceScheme}};
    Ogre::Viewport* viewport = MapViewport();
    double cpu[3] = {}, wall[3] = {};
    int64_t frames = 0;
    for (const SScheme& scheme : schemes) // programs compile on first use
    {
        viewport->setMaterialScheme(scheme.scheme);
        g_map->RenderFrame();
    }
    for (auto _ : state)
    {
        for (int i = 0; i < 3; ++i)
        {
            viewport->setMaterialScheme(schemes[i].scheme);
            double before = ProcessCpuSeconds();
            auto start = std::chrono::steady_clock::now();
            g_map->RenderFrame();
            cpu[i] += ProcessCpuSeconds() - before;
            wall[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ++frames;
    }
    viewport->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    for (int i = 0; i < 3; ++i)
    {
        g_cpuPerFrame[view + "/" + schemes[i].name] = cpu[i] / frames;
        g_wallPerFrame[view + "/" + schemes[i].name] = wall[i] / frames;
        state.counters[std::string(schemes[i].name) + "_ms"] = cpu[i] / frames * 1e3;
        state.counters[std::string(schemes[i].name) + "_fps"] = frames / wall[i];
    }
}

void EngineAlone(benchmark::State& state)
{
    Ogre::Root* root = CMapTestAccess::Root(g_map);
    Ogre::SceneManager* scene = root->getSceneManager("VotescapeSceneMgr");
    std::vector<Ogre::AnimationState*> enabled;
    for (auto& animation : scene->getAnimationStates())
    {
        if (animation.second->getEnabled())
            enabled.push_back(animation.second);
        animation.second->setEnabled(false);
    }
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        double before = ProcessCpuSeconds();
        root->renderOneFrame();
        cpu += ProcessCpuSeconds() - before;
        ++frames;
    }
    g_cpuPerFrame["Overview/EngineAlone"] = cpu / frames;
    for (Ogre::AnimationState* animation : enabled)
        animation->setEnabled(true);
}

int g_timerFrames = 0;

void CALLBACK FrameTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    g_map->RenderFrame();
    ++g_timerFrames;
}

struct STimerRun
{
    double framesPerSecond = -1;
    double processorUse = 0; // processor seconds per second: 1.0 is one core busy
};

// The frames per second that a 16 ms window timer on the real clock delivers.
STimerRun TimerFrameRate(double seconds)
{
    STimerRun run;
    SetTickSourceForTesting(nullptr);
    if (!SetTimer(g_window, 0, 16, FrameTimerProc))
        return run;
    g_timerFrames = 0;
    double cpuBefore = ProcessCpuSeconds();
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
    run.framesPerSecond = g_timerFrames / elapsed;
    run.processorUse = (ProcessCpuSeconds() - cpuBefore) / elapsed;
    return run;
}

double Ms(const std::string& name)
{
    auto found = g_cpuPerFrame.find(name);
    return found == g_cpuPerFrame.end() ? 0 : found->second * 1e3;
}

double Ratio(const std::string& a, const std::string& b)
{
    return Ms(b) > 0 ? Ms(a) / Ms(b) : 0;
}

double FramesPerSecond(const std::string& name)
{
    auto found = g_wallPerFrame.find(name);
    return found == g_wallPerFrame.end() || found->second <= 0 ? 0 : 1 / found->second;
}

// The camera brought down to the close-up of the state and left there, its flight over.
bool ShowCloseUp()
{
    auto& entities = CMapTestAccess::Entities(g_map);
    for (size_t i = 0; i < entities.size(); ++i)
    {
        Simple::CRefPtr<IStateData> record;
        std::string name;
        if (SUCCEEDED(entities[i]->GetStateData(record.Receive())) && record)
            record->GetName(name);
        if (name != kCloseUpState)
            continue;
        CMapTestAccess::ShowState(g_map, (int)i);
        for (int frame = 0; frame < 500; ++frame) // 10 s of the show: the flight takes 6
            g_map->RenderFrame();
        return true;
    }
    return false;
}

void PrintStart(const char* what, const SStart& start)
{
    std::printf("%s: from CreateMap to the first frame %.0f ms, to all %zu states in colour %.0f ms, to every state "
                "texture in %.0f ms; state textures %.1f MiB\n",
                what, start.firstFrame * 1e3, kStates, start.seconds * 1e3, start.sharp * 1e3,
                start.textureBytes / (1024.0 * 1024.0));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string baselineMedia;
    for (int i = 1; i < argc; ++i)
    {
        const char* flag = "--baseline-media=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            baselineMedia = argv[i] + std::strlen(flag);
    }
    // The server goes with this process however it ends.
    support::CVirtualDisplay display;
    if (!bench::StartPrivateDisplay(display))
        return 1;
    // Temporary application-data folders with the engine files made from the media's templates.
    support::CTempFolder xdg("scene-bench");
    support::CTempFolder baselineXdg("scene-bench-baseline");
    setenv("XDG_DATA_HOME", xdg.Path().c_str(), 1);
    const std::string media = std::string(VOTESCAPE_SOURCE_DIR) + "/media";
    std::string appData =
        xdg.Path().empty() ? "" : support::WriteEngineFiles(xdg.Path(), media, VOTESCAPE_OGRE_PLUGIN_DIR);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"VotescapeSceneBench";
    RegisterClassW(&windowClass);

    SStart baseline, current;
    if (!baselineMedia.empty())
    {
        std::string baselineAppData =
            support::WriteEngineFiles(baselineXdg.Path(), baselineMedia, VOTESCAPE_OGRE_PLUGIN_DIR);
        for (int round = 0; round < 2; ++round)
        {
            SStart b = TimeStart(baselineAppData);
            SStart c = TimeStart(appData);
            if (b.seconds < 0 || c.seconds < 0)
            {
                std::fprintf(stderr, "a map did not come up with all states\n");
                return 1;
            }
            if (round == 0 || b.seconds < baseline.seconds)
                baseline = b;
            if (round == 0 || c.seconds < current.seconds)
                current = c;
        }
    }

    g_window = MakeWindow();
    SStart last = g_window ? StartMap(appData) : SStart{};
    if (last.seconds < 0)
    {
        std::fprintf(stderr, "the map did not come up with all states\n");
        return 1;
    }
    if (baselineMedia.empty() || last.seconds < current.seconds)
        current = last;
    if (support::AddLightingSchemes(std::string(VOTESCAPE_SOURCE_DIR) + "/tests/assets/reference") < int(kStates))
    {
        std::fprintf(stderr, "the state materials did not take the reference techniques\n");
        return 1;
    }

    // A steady scene: the tick count stands still inside the first display mode, so each frame
    // advances the animations by 0.02 s. The intro flight ends and the lights keep wandering.
    g_tick = GetTickCount();
    SetTickSourceForTesting(BenchTick);
    for (int i = 0; i < 250; ++i)
        g_map->RenderFrame();

    benchmark::RegisterBenchmark("Overview", Schemes, std::string("Overview"))
        ->MeasureProcessCPUTime()
        ->MinTime(9.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EngineAlone", EngineAlone)
        ->MeasureProcessCPUTime()
        ->MinTime(3.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CloseUp", [](benchmark::State& state) {
        // The camera goes down once, before the first run (the library calls this again with
        // more iterations).
        static const bool shown = ShowCloseUp();
        if (!shown)
        {
            state.SkipWithError("no state of that name");
            return;
        }
        Schemes(state, "CloseUp");
    })
        ->MeasureProcessCPUTime()
        ->MinTime(9.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    STimerRun timer = TimerFrameRate(5.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    for (const char* view : {"Overview", "CloseUp"})
    {
        const std::string v = std::string(view) + "/";
        std::printf("\n%s at %dx%d, processor time per frame: shipped %.2f ms, fixed-function floor %.2f ms, "
                    "reference program %.2f ms\n",
                    view, kWidth, kHeight, Ms(v + "MapFrame"), Ms(v + "FixedFunctionFloor"),
                    Ms(v + "ReferenceProgram"));
        std::printf("%s: shipped / fixed-function floor %.3f (goal <= 1.3); reference / floor %.3f; "
                    "shipped / reference %.3f\n",
                    view, Ratio(v + "MapFrame", v + "FixedFunctionFloor"),
                    Ratio(v + "ReferenceProgram", v + "FixedFunctionFloor"), Ratio(v + "MapFrame", v + "ReferenceProgram"));
        std::printf("%s: frames per second drawn back to back: shipped %.1f (goal >= 30), fixed-function floor %.1f\n",
                    view, FramesPerSecond(v + "MapFrame"), FramesPerSecond(v + "FixedFunctionFloor"));
    }
    std::printf("overview: shipped / engine alone %.3f\n", Ratio("Overview/MapFrame", "Overview/EngineAlone"));
    std::printf("16 ms timer in the close-up, shipped materials: %.1f frames per second (goal 60), processor use "
                "%.0f%% of one core\n",
                timer.framesPerSecond, timer.processorUse * 100);
    if (!baselineMedia.empty())
    {
        PrintStart("baseline media", baseline);
        PrintStart("this media", current);
        std::printf("first picture: this / baseline %.2f; first coloured map: this / baseline %.2f; every state "
                    "texture in: this / baseline %.2f\n",
                    current.firstFrame / baseline.firstFrame, current.seconds / baseline.seconds,
                    current.sharp / baseline.sharp);
    }
    else
    {
        PrintStart("this media", current);
    }
    std::printf("peak memory (max resident set): %.1f MiB\n", usage.ru_maxrss / 1024.0);

    g_map->Release();
    DestroyWindow(g_window);
    benchmark::Shutdown();
    return 0;
}
