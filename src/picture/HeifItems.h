// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CodedSize.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zuv {

// What a HEIF file's boxes say of one of its items, read from the bytes
// alone, every length checked against what is there.
struct HeifItem {
    uint32_t id = 0;
    uint32_t type = 0;                 // its four-character code, as 'hvc1', 'av01' or 'grid'
    CodedSize stated;                  // its 'ispe'; 0 x 0 without one
    CodedSize coded;                   // the largest its stream's own parameters describe
    CodedSize canvas;                  // a grid's or overlay's output, as its data says
    uint64_t dataBytes = 0;            // its extents' lengths, added up
    int lengthBytes = 4;               // before each of its HEVC NAL units
    std::vector<uint32_t> inputs;      // its tiles or layers, in order
    std::vector<uint32_t> auxiliaries; // the alpha, depth and the like made for it
};

struct HeifItems {
    uint32_t primary = 0;
    std::vector<HeifItem> items;
    CodedSize largestConfiguration; // of every 'hvcC' and 'av1C', whoever's
    const HeifItem* find(uint32_t id) const;
};

constexpr uint32_t fourCc(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

// The items of the file's top-level 'meta' box; none where there is none.
// Coded data is looked into only where it lies wholly within `file`.
HeifItems readHeifItems(std::span<const uint8_t> file);

} // namespace zuv
