/*
 * Checks a .bmp from its headers through its palette to the extent of its pixel data, then unpacks
 * it row by row. DecodeBitmap writes to its output only after these checks have passed, so a
 * refusal leaves the caller's bitmap as it was. Read16 and Read32 build little-endian values byte
 * by byte, so neither alignment nor the host's byte order matters.
 */
#include "platform/dialog/bitmap.h"

#include <cstdlib>

namespace platform
{
namespace
{

uint32_t Read16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

uint32_t Read32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

const size_t kFileHeaderSize = 14;
const uint32_t kBiRgb = 0;
// Keeps the size arithmetic small: at 32 bits per pixel the largest image takes 65536 * 16384
// bytes, which is 2^30.
const int kMaxSide = 16384;

} // namespace

bool DecodeBitmap(const uint8_t* bytes, size_t size, DecodedBitmap* bitmap)
{
    // Both headers must be present before their fixed offsets are read.
    if (!bytes || size < kFileHeaderSize + 40 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    uint32_t dataOffset = Read32(bytes + 10);
    const uint8_t* info = bytes + kFileHeaderSize;
    uint32_t infoSize = Read32(info);
    if (infoSize < 40 || kFileHeaderSize + infoSize > size)
        return false;
    int32_t width = (int32_t)Read32(info + 4);
    int32_t signedHeight = (int32_t)Read32(info + 8);
    uint32_t bitsPerPixel = Read16(info + 14);
    uint32_t compression = Read32(info + 16);
    uint32_t coloursUsed = Read32(info + 32);
    // A negative height marks rows stored top first.
    bool topDown = signedHeight < 0;
    int32_t height = topDown ? -signedHeight : signedHeight;
    if (compression != kBiRgb || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;

    bool indexed = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
    if (!indexed && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;

    std::vector<uint32_t> palette;
    if (indexed)
    {
        uint32_t maxColours = 1u << bitsPerPixel;
        // Zero stands for a full palette, such as 16 entries at 4 bits per pixel.
        uint32_t count = coloursUsed == 0 ? maxColours : coloursUsed;
        if (count > maxColours)
            return false;
        size_t paletteStart = kFileHeaderSize + infoSize;
        if (paletteStart + (size_t)count * 4 > size)
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* entry = bytes + paletteStart + i * 4;
            palette.push_back(((uint32_t)entry[2] << 16) | ((uint32_t)entry[1] << 8) | entry[0]);
        }
    }

    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // * 4 gives 16 bytes.
    size_t stride = (((size_t)width * bitsPerPixel + 31) / 32) * 4;
    // The offset is compared first, so that size - dataOffset cannot wrap.
    if (dataOffset > size || stride * (size_t)height > size - dataOffset)
        return false;

    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign((size_t)width * height, 0);
    for (int32_t row = 0; row < height; ++row)
    {
        const uint8_t* source = bytes + dataOffset + stride * (size_t)(topDown ? row : height - 1 - row);
        uint32_t* target = &bitmap->pixels[(size_t)row * width];
        for (int32_t x = 0; x < width; ++x)
        {
            if (indexed)
            {
                uint32_t bitOffset = (uint32_t)x * bitsPerPixel;
                uint32_t byte = source[bitOffset / 8];
                // The leftmost pixel sits in the highest bits: at 4 bits per pixel, x = 3 has bit
                // offset 12, so byte 1 with shift 0.
                uint32_t shift = 8 - bitsPerPixel - bitOffset % 8;
                uint32_t index = (byte >> shift) & ((1u << bitsPerPixel) - 1);
                // An index beyond the palette shows black, as a display driver would.
                target[x] = index < palette.size() ? palette[index] : 0;
            }
            else
            {
                // Stored blue, green, red; a fourth byte, at 32 bits, is skipped.
                const uint8_t* p = source + (size_t)x * (bitsPerPixel / 8);
                target[x] = ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
            }
        }
    }
    return true;
}

} // namespace platform
