// End-to-end harness: a virtual X server, a temporary application-data folder, the real
// votescape executable, its log and screenshots.
#pragma once

#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/VirtualDisplay.h"

#include <sys/types.h>

#include <chrono>
#include <thread>
#include <map>
#include <string>
#include <vector>

namespace e2e
{

// A private Xvfb with GLX for the saver, stopped when this goes.
class VirtualDisplay : public support::CVirtualDisplay
{
public:
    explicit VirtualDisplay(const std::string& geometry = "1024x768x24")
        : CVirtualDisplay(support::SDisplayOptions{geometry, true})
    {
    }
};

// A fresh folder, removed when this goes.
class TempFolder : public support::CTempFolder
{
public:
    TempFolder() : CTempFolder("e2e") {}
};

// The saver process with its standard error captured; the environment goes on top of ours
// (an empty value removes a variable).
class Saver
{
public:
    // An empty executable is the build's.
    Saver(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
          const std::string& executable = std::string());
    ~Saver(); // kills the process if it still runs

    pid_t Pid() const { return m_pid; }
    bool Running();
    // Sends the signal and waits up to the limit; returns the exit status, support::DiedOf(n)
    // if it died of signal n, or -1 if it did not end in time (it is then killed).
    int Stop(int signal, std::chrono::milliseconds limit, std::chrono::milliseconds* took = nullptr);
    // Waits for the process to end by itself.
    int Wait(std::chrono::milliseconds limit);
    std::string Stderr() const;
    // The most resident memory the process had, in KiB; 0 until it has ended.
    long PeakRssKb() const { return m_peakRssKb; }

private:
    int Reap(int status);
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
    long m_peakRssKb = 0;
    std::string m_stderrPath;
};

// Paths and helpers.
std::string SaverExecutable();                  // the build's votescape
std::string SourceDir();                        // the source tree
using support::AppDataDir; // xdg/Quillmere/Votescape
using support::ReadFile;
std::vector<std::string> LogLines(const std::string& logPath); // messages without time stamps
// Polls the log until a line containing text appears.
bool WaitForLogLine(const std::string& logPath, const std::string& text, std::chrono::milliseconds limit);
// The index of the first line containing text at or after from, or -1.
int FindLine(const std::vector<std::string>& lines, const std::string& text, int from = 0);

// Screenshot of the whole screen into path; true when written.
bool Screenshot(const std::string& display, const std::string& path);
// Mean brightness 0..1 and number of distinct colours of an image (ImageMagick).
double MeanBrightness(const std::string& path);

} // namespace e2e
