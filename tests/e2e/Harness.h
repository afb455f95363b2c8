// End-to-end harness: a virtual X server, a temporary application-data folder, the real
// votescape executable, its log and screenshots. The pieces are the shared ones of
// tests/support, under the names the end-to-end tests use.
#pragma once

#include "tests/support/Files.h"
#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/Screenshot.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/XClient.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>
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
class Saver : public support::CChildProcess
{
public:
    // An empty executable is the build's.
    Saver(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
          const std::string& executable = std::string());
};

std::string SaverExecutable(); // the build's votescape
std::string SourceDir();       // the source tree
// The folder for screenshots of the tests, created on demand, and a path in it.
std::string ScreenshotPath(const std::string& name);

using support::AppDataDir; // xdg/Quillmere/Votescape
using support::ChildWindow;
using support::CountLines;
using support::FindLine;
using support::LastCaption;
using support::LogLines;
using support::MeanBrightness;
using support::ReadFile;
using support::ScreenRect;
using support::Screenshot;
using support::WaitForLogLine;
using support::WaitUntilDrawn;
using support::XClient;
using support::Xdotool;

} // namespace e2e
