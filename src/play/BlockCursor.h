// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Block.h"

#include <cstdint>
#include <utility>

namespace zuv {

// The keyboard's place on the board, for playing without a mouse: a cell of
// the grid, whose block is the focused one. An arrow key moves it into the
// neighbouring block in that direction and keeps its place across the move,
// so that from a wide block "up" leads to the block above where the player
// came from, and a move there and back returns to the same block. It works
// in cells rather than pixels because neighbouring blocks share a pixel
// line. The cursor is hidden until the player first moves it.
class BlockCursor {
public:
    enum class Direction { Left, Right, Up, Down };

    bool visible() const { return visible_; }
    void show() { visible_ = true; }
    void hide() { visible_ = false; }

    // The focused block, with the cursor first brought onto the board (a
    // new, smaller grid may have left it outside); kNoBlock when the cells
    // have no size.
    int32_t block(const BlockList& blocks, int32_t cellWidth, int32_t cellHeight) const;

    // Moves to the neighbouring block; false (and no change) at the edge of
    // the board or when there is no block to move from.
    bool move(const BlockList& blocks, int32_t cellWidth, int32_t cellHeight, Direction direction);

    // Where a pick of block `index` is made: the middle of its cells, or,
    // should the shared pixel lines of a very small picture hand that pixel
    // to a neighbour, the first pixel of the block that a click picks it at.
    static std::pair<int32_t, int32_t> pickPoint(const BlockList& blocks, int32_t index);

    std::pair<int32_t, int32_t> cell() const { return {col_, row_}; }

private:
    int32_t col_ = 0;
    int32_t row_ = 0;
    bool visible_ = false;
};

} // namespace zuv
