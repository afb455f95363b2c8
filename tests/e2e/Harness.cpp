#include "Harness.h"

#include <filesystem>

namespace e2e
{
namespace
{

std::vector<std::string> Command(const std::vector<std::string>& arguments, const std::string& executable)
{
    std::vector<std::string> command = {executable.empty() ? SaverExecutable() : executable};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

} // namespace

Saver::Saver(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
             const std::string& executable)
    : CChildProcess(Command(arguments, executable), environment)
{
}

std::string SaverExecutable()
{
    return VOTESCAPE_EXECUTABLE;
}

std::string SourceDir()
{
    return VOTESCAPE_SOURCE_DIR;
}

std::string ScreenshotPath(const std::string& name)
{
    std::filesystem::create_directories(VOTESCAPE_SCREENSHOT_DIR);
    return std::string(VOTESCAPE_SCREENSHOT_DIR) + "/" + name + ".png";
}

} // namespace e2e
