// How soon the saver shows something, as a person sees it: the real executable started in a
// 1024 x 768 window (-window) on a private Xvfb, its screen read every 20 ms from
// the moment of fork until
//   first picture   anything drawn (the overlay's panel, the map or its outline), and
//   coloured map    the states in their party colours above the overlay's bar.
// The download fails at once on a closed loopback port and the map comes from the local
// copy, as it does for a saver without a network.
//
// --baseline-saver=PATH starts another build of the saver (for example one built from an
// earlier commit, with its media folder beside it) alternately with this one, so that both
// meet the same load of a shared machine; the ratios are this / baseline. --runs=N starts each
// N times (default 7) after one start that seeds its application-data folder; the medians
// count.
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const int kWidth = 1024;
const int kHeight = 768;
// The overlay's bar starts at 86% of the height: colours above it are the map's.
const int kMapRows = kHeight * 86 / 100;
// Every fourth pixel of every fourth row is looked at. So many party-coloured ones make a map
// (the intro's first view of it, the whole country small in the middle, has some 300).
const int kStep = 4;
const int kMapPixels = 25;
// Often enough for the goal of a second, seldom enough to leave the saver the processor.
const auto kPollInterval = std::chrono::milliseconds(20);
const auto kRunLimit = std::chrono::seconds(60);

struct SPicture
{
    bool anything = false;
    bool colouredMap = false;
};

SPicture Look(Display* display)
{
    SPicture picture;
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    // The 24-bit screen of the Xvfb: four bytes a pixel, blue first.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                        image->blue_mask == 0xff;
    int coloured = 0;
    for (int y = 0; y < kHeight; y += kStep)
    {
        const unsigned char* row = reinterpret_cast<const unsigned char*>(image->data) + y * image->bytes_per_line;
        for (int x = 0; x < kWidth; x += kStep)
        {
            int r, g, b;
            if (direct)
            {
                b = row[4 * x];
                g = row[4 * x + 1];
                r = row[4 * x + 2];
            }
            else
            {
                unsigned long pixel = XGetPixel(image, x, y);
                r = int((pixel >> 16) & 0xff);
                g = int((pixel >> 8) & 0xff);
                b = int(pixel & 0xff);
            }
            if (std::max({r, g, b}) > 8)
                picture.anything = true;
            // A red or blue fill: one of the two well above the other.
            if (y < kMapRows && std::abs(r - b) > 80 && std::max(r, b) > 100)
                ++coloured;
        }
    }
    XDestroyImage(image);
    picture.colouredMap = coloured >= kMapPixels;
    return picture;
}

struct SStart
{
    double firstPicture = -1; // seconds from fork
    double colouredMap = -1;
};

// One start of the saver with its application data in xdg; stopped once the map is seen.
SStart StartOnce(Display* display, const std::string& saver, const std::string& xdg)
{
    std::vector<std::string> environment = support::MergeEnvironment({{"XDG_DATA_HOME", xdg},
                                                                      {"VOTESCAPE_NO_DIALOGS", "1"},
                                                                      {"VOTESCAPE_DATA_SERVER", "127.0.0.1:9"}});
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string executable = saver;
    std::string mode = "-window";
    char* argv[] = {executable.data(), mode.data(), nullptr};

    SStart start;
    const Clock::time_point forked = Clock::now();
    pid_t pid = fork();
    if (pid == 0)
    {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execve(executable.c_str(), argv, envp.data());
        _exit(127);
    }
    if (pid < 0)
        return start;
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - forked).count(); };
    while (Clock::now() - forked < kRunLimit)
    {
        SPicture picture = Look(display);
        if (picture.anything && start.firstPicture < 0)
            start.firstPicture = since();
        if (picture.colouredMap)
        {
            start.colouredMap = since();
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return start; // ended by itself: a failure
        std::this_thread::sleep_for(kPollInterval);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // The next start begins on a black screen.
    XSetWindowBackground(display, DefaultRootWindow(display), BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, DefaultRootWindow(display));
    XSync(display, False);
    return start;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct SSaver
{
    std::string what;
    std::string path;
    support::CTempFolder xdg;
    std::vector<double> firstPicture, colouredMap;

    SSaver(std::string whatIt, std::string pathIt, const char* tag)
        : what(std::move(whatIt)), path(std::move(pathIt)), xdg(tag)
    {
    }

    bool Run(Display* display, bool counted)
    {
        SStart start = StartOnce(display, path, xdg.Path());
        if (start.firstPicture < 0 || start.colouredMap < 0)
        {
            std::fprintf(stderr, "%s (%s) showed no coloured map\n", what.c_str(), path.c_str());
            return false;
        }
        if (counted)
        {
            firstPicture.push_back(start.firstPicture);
            colouredMap.push_back(start.colouredMap);
        }
        return true;
    }

    void Print() const
    {
        auto list = [](const std::vector<double>& values) {
            std::string text;
            for (double value : values)
                text += (text.empty() ? "" : " ") + std::to_string(int(value * 1e3 + 0.5));
            return text;
        };
        std::printf("%s: first picture %.0f ms, coloured map %.0f ms (medians of %zu; first pictures %s; coloured "
                    "maps %s)\n",
                    what.c_str(), Median(firstPicture) * 1e3, Median(colouredMap) * 1e3, firstPicture.size(),
                    list(firstPicture).c_str(), list(colouredMap).c_str());
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string baselinePath;
    int runs = 7;
    for (int i = 1; i < argc; ++i)
    {
        const char* baselineFlag = "--baseline-saver=";
        const char* runsFlag = "--runs=";
        if (std::strncmp(argv[i], baselineFlag, std::strlen(baselineFlag)) == 0)
            baselinePath = argv[i] + std::strlen(baselineFlag);
        else if (std::strncmp(argv[i], runsFlag, std::strlen(runsFlag)) == 0)
            runs = std::max(1, std::atoi(argv[i] + std::strlen(runsFlag)));
    }
    support::CVirtualDisplay server;
    if (!server.Start(support::SDisplayOptions{"1024x768x24", true, true}))
    {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", server.Name().c_str(), 1);
    Display* display = XOpenDisplay(server.Name().c_str());
    if (!display)
        return 1;

    std::vector<std::unique_ptr<SSaver>> savers;
    if (!baselinePath.empty())
        savers.push_back(std::make_unique<SSaver>("baseline saver", baselinePath, "start-bench-baseline"));
    savers.push_back(std::make_unique<SSaver>("this saver", VOTESCAPE_EXECUTABLE, "start-bench"));
    for (auto& saver : savers) // seeds the application-data folder: a first start ever
        if (!saver->Run(display, false))
            return 1;
    for (int run = 0; run < runs; ++run)
        for (auto& saver : savers)
            if (!saver->Run(display, true))
                return 1;

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("load average %.2f %.2f %.2f on %u cores\n", load[0], load[1], load[2],
                std::thread::hardware_concurrency());
    for (auto& saver : savers)
        saver->Print();
    if (savers.size() == 2)
    {
        const SSaver& baseline = *savers[0];
        const SSaver& current = *savers[1];
        std::printf("first picture: this / baseline %.2f; coloured map: this / baseline %.2f (goal: a first "
                    "picture within 1 s)\n",
                    Median(current.firstPicture) / Median(baseline.firstPicture),
                    Median(current.colouredMap) / Median(baseline.colouredMap));
    }
    XCloseDisplay(display);
    benchmark::Shutdown();
    return 0;
}
