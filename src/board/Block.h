// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace zuv {

// One rectangle of the partition, in pixels of the working picture. Right and
// Bottom lie one pixel beyond the block's last cell, so neighbours share a
// pixel line on which both outlines fall.
struct Block {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    // The PtInRect rule: left and top edges inside, right and bottom outside.
    bool contains(int32_t x, int32_t y) const {
        return Left <= x && x < Right && Top <= y && y < Bottom;
    }
    int32_t width() const { return Right - Left; }
    int32_t height() const { return Bottom - Top; }

    friend bool operator==(const Block&, const Block&) = default;
};

// The blocks of one partition; a block's index is its identity everywhere.
using BlockList = std::vector<Block>;

} // namespace zuv
