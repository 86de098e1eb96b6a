// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <cstdint>
#include <vector>

namespace zuv::test {

// The bytes of a plain 24-bit bottom-up Windows bitmap of the picture.
inline std::vector<uint8_t> bmp24(const Bitmap& picture) {
    const uint32_t w = uint32_t(picture.width()), h = uint32_t(picture.height());
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const uint32_t stride = (w * 3 + 3) & ~3u;
    const uint32_t size = 54 + stride * h;
    std::vector<uint8_t> out;
    // Both writers put the low byte first, as the format requires, whatever the host's byte order.
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(size);
    u32(0);
    u32(54);
    u32(40);
    u32(w);
    // A positive height declares the rows bottom-up, so the loop below must start from the last
    // row.
    u32(h);
    u16(1);
    u16(24);
    u32(0);
    u32(stride * h);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // Testing before the decrement lets the unsigned y reach row 0 without wrapping, and a height
    // of 0 writes no rows.
    for (uint32_t y = h; y-- > 0;) {
        const std::size_t start = out.size();
        for (uint32_t x = 0; x < w; ++x) {
            const Rgb c = picture.pixel(int32_t(x), int32_t(y));
            // Blue sits in the low byte of Rgb, so this yields the B, G, R order.
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        out.resize(start + stride, 0);
    }
    return out;
}

} // namespace zuv::test
