/*
 * Takes and measures pictures by running ImageMagick commands through the shell. Paths are put
 * between single quotes, so they must not contain one themselves. Measurements come back as
 * command output, where empty text means failure.
 */
#include "tests/support/Screenshot.h"

#include "tests/support/Process.h"
#include "tests/support/Wait.h"

#include <cstdlib>
#include <filesystem>

namespace support
{

std::string ScreenshotPath(const std::string& name)
{
    std::filesystem::create_directories(VOTESCAPE_SCREENSHOT_DIR);
    return std::string(VOTESCAPE_SCREENSHOT_DIR) + "/" + name + ".png";
}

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

double WaitUntilBrighter(const std::string& display, const std::string& path, double least,
                         std::chrono::milliseconds limit)
{
    double brightness = -1;
    WaitUntil(
        [&] {
            // A failed shot leaves the brightness of the previous one in place.
            if (Screenshot(display, path))
                brightness = MeanBrightness(path);
            return brightness > least;
        },
        limit, std::chrono::milliseconds(500));
    return brightness;
}

SColours CountColours(const std::string& shot, const std::string& crop, bool pale)
{
    // Raw RGB without a header, three bytes a pixel; zero bytes survive because RunAndCapture
    // appends by length.
    std::string bytes =
        RunAndCapture("convert '" + shot + "'" + (crop.empty() ? "" : " -crop " + crop) + " -depth 8 rgb:- 2>/dev/null");
    SColours colours;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    {
        // Without the cast, bytes above 127 would be negative where char is signed. For
        // (206,59,53), 206 exceeds both 118 and 106, so it is red; (200,140,140) is red only with
        // pale, as 200 exceeds 190 but not 280.
        int r = (unsigned char)bytes[i], g = (unsigned char)bytes[i + 1], b = (unsigned char)bytes[i + 2];
        // The map's full tones, (206,59,53) and (49,106,207), and the like under the lights;
        // the pale tones of narrow leads count as neither.
        if (r > 80 && (pale ? r > g + 50 && r > b + 50 : r > 2 * g && r > 2 * b))
            ++colours.red;
        else if (b > 80 && (pale ? b > r + 50 && b > g + 30 : b > 2 * r && b > g + 50))
            ++colours.blue;
    }
    return colours;
}

} // namespace support
