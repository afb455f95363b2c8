#include "tests/support/Screenshot.h"

#include "tests/support/Process.h"

#include <cstdlib>
#include <filesystem>

namespace support
{

bool Screenshot(const std::string& display, const std::string& path)
{
    std::string command = "import -display " + display + " -window root '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

double MeanBrightness(const std::string& path)
{
    std::string out = RunAndCapture("convert '" + path + "' -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null");
    return out.empty() ? -1.0 : std::atof(out.c_str());
}

} // namespace support
