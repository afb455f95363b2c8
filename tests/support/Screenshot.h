// Pictures of a virtual display, through ImageMagick.
#pragma once

#include <chrono>
#include <string>

namespace support
{

// test-screenshots/<name>.png in the build tree, where the tests leave their pictures; the
// folder is made on demand.
std::string ScreenshotPath(const std::string& name);
// The whole screen of the display into path; true when written.
bool Screenshot(const std::string& display, const std::string& path);
// Mean brightness 0..1 of an image file, -1 when it cannot be read.
double MeanBrightness(const std::string& path);
// Screenshots of the display into path, a little apart, until one is brighter than least (the
// first frames of the map can take a while on a loaded machine or under a sanitizer) or the
// limit passes; the last one's mean brightness, -1 when none could be taken.
double WaitUntilBrighter(const std::string& display, const std::string& path, double least,
                         std::chrono::milliseconds limit);

// Pixels of the screenshot inside the rectangle (ImageMagick's WxH+X+Y; empty: all) that
// are clearly red and clearly blue: the map's full tones; with pale, its pale tones of narrow
// leads too.
struct SColours
{
    long red = 0;
    long blue = 0;
};
SColours CountColours(const std::string& shot, const std::string& crop = std::string(), bool pale = false);

} // namespace support
