// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds Windows bitmap files byte by byte for the reader's tests and the
// fuzz corpus's seeds, so that each file is exactly what its maker states.

#include "board/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace zuv::test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, std::size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}
inline void append32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

// A file to write, set up by chained calls: BmpFile().size(2, 2).bits(8)...
struct BmpFile {
    uint32_t infoSize = 40; // 12: 16-bit dimensions and 3-byte palette entries
    int32_t width = 1;
    int32_t height = 1; // negative: rows stored top-down
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks; // in the info header from 52 bytes on, else after it
    std::vector<Rgb> palette;
    std::optional<uint32_t> colourCount; // default: the palette's length
    std::optional<uint32_t> pixelOffset; // default: after the palette and the gap
    uint32_t gap = 0;                    // bytes between the palette and the pixels
    uint32_t pixelsPerMetre = 0;         // both resolution fields
    Bytes pixels;                        // stored as they are

    BmpFile& header(uint32_t v) { return infoSize = v, *this; }
    BmpFile& size(int32_t w, int32_t h) { return width = w, height = h, *this; }
    BmpFile& bits(uint16_t v) { return bitsPerPixel = v, *this; }
    BmpFile& compress(uint32_t v) { return compression = v, *this; }
    BmpFile& withMasks(std::vector<uint32_t> v) { return masks = std::move(v), *this; }
    BmpFile& withPalette(std::vector<Rgb> v) { return palette = std::move(v), *this; }
    BmpFile& colours(uint32_t v) { return colourCount = v, *this; }
    BmpFile& offset(uint32_t v) { return pixelOffset = v, *this; }
    BmpFile& withGap(uint32_t v) { return gap = v, *this; }
    BmpFile& withPixels(Bytes v) { return pixels = std::move(v), *this; }
    Bytes write() const;
};

inline Bytes BmpFile::write() const {
    const BmpFile& f = *this;
    Bytes info(std::max<uint32_t>(f.infoSize, 4), 0);
    Bytes full(124, 0); // every field at its place, cut to infoSize below
    if (f.infoSize == 12) {
        put16(full, 4, uint32_t(f.width));
        put16(full, 6, uint32_t(f.height));
        put16(full, 8, 1);
        put16(full, 10, f.bitsPerPixel);
    } else {
        put32(full, 4, uint32_t(f.width));
        put32(full, 8, uint32_t(f.height));
        put16(full, 12, 1);
        put16(full, 14, f.bitsPerPixel);
        put32(full, 16, f.compression);
        put32(full, 20, uint32_t(f.pixels.size()));
        put32(full, 24, f.pixelsPerMetre);
        put32(full, 28, f.pixelsPerMetre);
        put32(full, 32, f.colourCount.value_or(uint32_t(f.palette.size())));
    }
    const bool masksInside = f.infoSize > 40;
    if (masksInside)
        for (std::size_t i = 0; i < f.masks.size() && i < 4; ++i)
            put32(full, 40 + 4 * i, f.masks[i]);
    std::copy_n(full.begin(), std::min<std::size_t>(info.size(), full.size()), info.begin());
    put32(info, 0, f.infoSize);

    Bytes tail; // masks after the header, palette, gap
    if (!masksInside)
        for (uint32_t m : f.masks)
            append32(tail, m);
    for (Rgb c : f.palette) {
        tail.push_back(uint8_t(c));
        tail.push_back(uint8_t(c >> 8));
        tail.push_back(uint8_t(c >> 16));
        if (f.infoSize != 12)
            tail.push_back(0);
    }
    tail.resize(tail.size() + f.gap, 0xEE);

    Bytes out(14, 0);
    out[0] = 'B';
    out[1] = 'M';
    const std::size_t offset = out.size() + info.size() + tail.size();
    put32(out, 2, uint32_t(offset + f.pixels.size()));
    put32(out, 10, f.pixelOffset.value_or(uint32_t(offset)));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), tail.begin(), tail.end());
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

// Stores width × height pixel values of `bits` bits each, rows padded to 4
// bytes; value(x, y) counts y from the top. Sub-byte pixels fill a byte from
// its top bit down; wider ones are little-endian.
template <typename Value>
Bytes storeRows(int width, int height, int bits, bool topDown, Value value) {
    const std::size_t stride = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
    Bytes out(stride * std::size_t(height), 0);
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        uint8_t* row = out.data() + stride * std::size_t(r);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            if (bits < 8) {
                const int bit = x * bits;
                row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
            } else {
                for (int i = 0; i < bits / 8; ++i)
                    row[x * (bits / 8) + i] = uint8_t(v >> (8 * i));
            }
        }
    }
    return out;
}

} // namespace zuv::test
