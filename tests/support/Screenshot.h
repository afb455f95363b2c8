// Pictures of a virtual display, through ImageMagick.
#pragma once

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

} // namespace support
