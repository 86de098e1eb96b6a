// SPDX-License-Identifier: GPL-3.0-or-later
#include "Partition.h"

#include <algorithm>
#include <array>

namespace zuv {

void ClearBlocks(BlockList& blocks) {
    blocks.clear();
}

void BuildBlocks(int32_t cols, int32_t rows, int32_t maxSide, int32_t cellWidth, int32_t cellHeight,
                 BlockList& blocks, Random& rng) {
    ClearBlocks(blocks);
    const int32_t a = std::min(cols, kMaxGridSide);
    const int32_t b = std::min(rows, kMaxGridSide);

    // taken[column][row]
    std::array<std::array<bool, kMaxGridSide>, kMaxGridSide> taken{};

    for (int32_t c = 0; c < a; ++c) {
        for (int32_t r = 0; r < b; ++r) {
            if (taken[c][r])
                continue;

            int32_t w = rng.below(maxSide) + 1;
            int32_t h = rng.below(maxSide) + 1;
            if (c + w > a)
                w = a - c;
            if (r + h > b)
                h = b - r;

            // Cut the height at the first taken cell below the anchor in any
            // of the block's columns. The width never needs cutting: no cell
            // of row r at or right of column c is taken yet.
            for (int32_t x = c; x < c + w; ++x)
                for (int32_t k = 0; k < h; ++k)
                    if (taken[x][r + k]) {
                        h = k;
                        break;
                    }

            for (int32_t x = c; x < c + w; ++x)
                for (int32_t y = r; y < r + h; ++y)
                    taken[x][y] = true;

            blocks.push_back(Block{cellWidth * c, cellHeight * r, cellWidth * (c + w) + 1,
                                   cellHeight * (r + h) + 1});
        }
    }
}

} // namespace zuv
