// Pictures of a virtual display, through ImageMagick.
#pragma once

#include <string>

namespace support
{

// The whole screen of the display into path; true when written.
bool Screenshot(const std::string& display, const std::string& path);
// Mean brightness 0..1 of an image file, -1 when it cannot be read.
double MeanBrightness(const std::string& path);

} // namespace support
