// Decoding of .bmp files (bitmap resources) into 0xRRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform
{

struct DecodedBitmap
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // rows top to bottom, 0xRRGGBB
};

// Uncompressed BI_RGB files with 1, 4 or 8 bits per pixel and a palette, or 24 or 32 bits,
// bottom-up or top-down. False for anything else or a file cut short. Any thread.
bool DecodeBitmap(const uint8_t* bytes, size_t size, DecodedBitmap* bitmap);

} // namespace platform
