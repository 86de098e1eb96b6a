// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Block.h"
#include "Random.h"

#include <cstdint>

namespace zuv {

inline constexpr int32_t kMaxGridSide = 20; // room of the occupancy grid

// Cuts a cols × rows grid of cellWidth × cellHeight cells into random
// rectangular blocks of at most maxSide cells a side, replacing the contents
// of `blocks`. Cells are visited column by column; each free cell anchors a
// block whose width and then height are drawn from `rng`. Grids larger than
// 20 a side are treated as 20; sizes of 0 or less give no blocks.
void BuildBlocks(int32_t cols, int32_t rows, int32_t maxSide, int32_t cellWidth, int32_t cellHeight,
                 BlockList& blocks, Random& rng);

// Releases every block of the list; the list itself stays for the next build.
void ClearBlocks(BlockList& blocks);

} // namespace zuv
