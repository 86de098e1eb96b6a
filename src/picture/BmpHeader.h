// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <array>
#include <cstdint>
#include <span>

namespace zuv {

enum class BmpEncoding { Plain, Rle8, Rle4 };

// Where the colour channels sit in a 16- or 32-bit pixel.
struct BmpMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

// Always 256 entries, so that any index a pixel holds stays inside; entries
// the file does not give are black.
using BmpPalette = std::array<Rgb, 256>;

// What the file header and the info header say, already checked for sense.
struct BmpHeader {
    int32_t width = 0;  // > 0
    int32_t height = 0; // > 0; the stored sign is in topDown
    bool topDown = false;
    int bitsPerPixel = 0;
    BmpEncoding encoding = BmpEncoding::Plain;
    BmpMasks masks;            // for 16 and 32 bits per pixel
    uint64_t paletteStart = 0; // first byte after the headers and any masks
    uint32_t paletteEntrySize = 4;
    uint64_t declaredColours = 0; // palette entries the headers announce
    uint32_t pixelOffset = 0;     // as stored in the file header
};

// Reads and checks the headers. Throws "Bitmap image is not valid" or
// "Stream read error"; file must not be empty.
BmpHeader readBmpHeader(std::span<const uint8_t> file);

} // namespace zuv
