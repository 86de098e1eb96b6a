// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockCursor.h"

#include "board/Board.h"

#include <algorithm>
#include <optional>

namespace zuv {

namespace {

// A block's cells, right and bottom outside: its pixels without the line
// it shares with its right and lower neighbours.
struct Cells {
    int32_t left, top, right, bottom;
    bool contains(int32_t c, int32_t r) const {
        return left <= c && c < right && top <= r && r < bottom;
    }
};

Cells cellsOf(const Block& b, int32_t cw, int32_t ch) {
    return {b.Left / cw, b.Top / ch, (b.Right - 1) / cw, (b.Bottom - 1) / ch};
}

int32_t blockAtCell(const BlockList& blocks, int32_t cw, int32_t ch, int32_t c, int32_t r) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (cellsOf(blocks[i], cw, ch).contains(c, r))
            return int32_t(i);
    return kNoBlock;
}

// The cursor's cell clamped onto the grid the blocks cover.
std::optional<std::pair<int32_t, int32_t>> onGrid(const BlockList& blocks, int32_t cw, int32_t ch,
                                                  int32_t col, int32_t row) {
    if (cw <= 0 || ch <= 0 || blocks.empty())
        return std::nullopt;
    int32_t cols = 0, rows = 0;
    for (const Block& b : blocks) {
        const Cells c = cellsOf(b, cw, ch);
        cols = std::max(cols, c.right);
        rows = std::max(rows, c.bottom);
    }
    if (cols <= 0 || rows <= 0)
        return std::nullopt;
    return std::pair{std::clamp(col, 0, cols - 1), std::clamp(row, 0, rows - 1)};
}

} // namespace

int32_t BlockCursor::block(const BlockList& blocks, int32_t cw, int32_t ch) const {
    const auto cell = onGrid(blocks, cw, ch, col_, row_);
    return cell ? blockAtCell(blocks, cw, ch, cell->first, cell->second) : kNoBlock;
}

bool BlockCursor::move(const BlockList& blocks, int32_t cw, int32_t ch, Direction direction) {
    const auto cell = onGrid(blocks, cw, ch, col_, row_);
    if (!cell)
        return false;
    const int32_t from = blockAtCell(blocks, cw, ch, cell->first, cell->second);
    if (from == kNoBlock)
        return false;
    const Cells b = cellsOf(blocks[std::size_t(from)], cw, ch);
    // The first cell past the block's edge, on the cursor's own line.
    int32_t c = cell->first, r = cell->second;
    switch (direction) {
    case Direction::Left:
        c = b.left - 1;
        break;
    case Direction::Right:
        c = b.right;
        break;
    case Direction::Up:
        r = b.top - 1;
        break;
    case Direction::Down:
        r = b.bottom;
        break;
    }
    const int32_t to = blockAtCell(blocks, cw, ch, c, r);
    if (to == kNoBlock)
        return false;
    // Along the move the cursor goes to the new block's middle; across it,
    // it stays on its line.
    const Cells n = cellsOf(blocks[std::size_t(to)], cw, ch);
    const bool horizontal = direction == Direction::Left || direction == Direction::Right;
    col_ = horizontal ? (n.left + n.right - 1) / 2 : cell->first;
    row_ = horizontal ? cell->second : (n.top + n.bottom - 1) / 2;
    return true;
}

std::pair<int32_t, int32_t> BlockCursor::pickPoint(const BlockList& blocks, int32_t index) {
    const Block& b = blocks.at(std::size_t(index));
    const std::pair centre{(b.Left + b.Right - 1) / 2, (b.Top + b.Bottom - 1) / 2};
    if (BlockIndexAt(blocks, centre.first, centre.second) == index)
        return centre;
    for (int32_t y = b.Top; y < b.Bottom; ++y)
        for (int32_t x = b.Left; x < b.Right; ++x)
            if (BlockIndexAt(blocks, x, y) == index)
                return {x, y};
    return centre;
}

} // namespace zuv
