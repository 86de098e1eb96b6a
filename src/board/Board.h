// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap.h"
#include "Block.h"
#include "Canvas.h"
#include "Random.h"

#include <array>
#include <cstdint>

namespace zuv {

inline constexpr int32_t kNoBlock = -1;
inline constexpr int32_t kSwapLimit = 300; // indices a swap accepts: 0 … 299

// Entry i names the block whose picture content block i's rectangle shows.
using Arrangement = std::array<int32_t, 301>;

// The first block in list order that holds the point, or kNoBlock.
int32_t BlockIndexAt(const BlockList& blocks, int32_t x, int32_t y);
// Entry i ← i for every block (at most 300); later entries stay as they are.
void ResetArrangement(Arrangement& arrangement, const BlockList& blocks);
// True when every block shows its own content; a board of no blocks is solved.
bool IsSolved(const Arrangement& arrangement, const BlockList& blocks);
// Also true when the picture looks whole: every block whose entry names
// another shows, on each of its pixels off the outlines, the same pixel as
// `source` (blocks of identical content, a flat sky, sit in each other's
// place). Compared as DrawBlock would stretch them, without drawing.
bool IsSolved(const Arrangement& arrangement, const BlockList& blocks, const Bitmap& source);

// The board's drawing operations on the picture control's canvas, taking
// every block's content from the working picture. A Board is a short-lived
// view of the game state; it owns nothing.
class Board {
public:
    Board(const Bitmap& source, Canvas& canvas, const BlockList& blocks, Arrangement& arrangement,
          Random& rng)
        : source_(source), canvas_(canvas), blocks_(blocks), arrangement_(arrangement), rng_(rng) {}

    // Hit test with a red outline on the hit block; nothing drawn on a miss.
    int32_t PickBlockAt(int32_t x, int32_t y);
    // Black one-pixel outlines of all blocks, leaving the insides alone.
    void DrawOutlines();
    // Stretches the content of block arrangement[i] into block i's rectangle.
    void DrawBlock(int32_t i);
    // DrawBlock for every block in list order, as the peek redraws the board.
    void DrawBlocks();
    // Exchanges two entries and draws both blocks (a block swapped with
    // itself once); refuses indices outside 0 … 299 without drawing anything.
    void SwapBlocks(int32_t a, int32_t b);
    // Eleven random swaps, each drawn at once. Both indices are drawn below
    // count − 1, so the last block never moves.
    void ShuffleRound();
    // Five rounds of swaps with the same draws as five ShuffleRound calls, but
    // each moved block is drawn once, from the final arrangement: a swap of
    // large blocks is drawn once, not up to 55 times. Over a board that shows
    // the whole picture, and once the outlines are drawn, the pixels equal
    // those of drawing every swap: overlapping rectangles share only outline
    // lines.
    void ShuffleBlocks();
    // The shuffle command's drawing: the whole picture, then ShuffleBlocks(),
    // with exactly their pixels and draws. The picture is copied only where
    // no moved block goes, so that a pixel is written once, not twice.
    void ShuffleBlocksOverPicture();

private:
    // The five rounds' draws and swaps, without drawing.
    void shuffleArrangement();
    // Entry i shows another block's content: block i is drawn by a shuffle.
    bool moved(std::size_t i) const;
    // DrawBlock for each moved block, in list order.
    void drawMovedBlocks();

    const Bitmap& source_;
    Canvas& canvas_;
    const BlockList& blocks_;
    Arrangement& arrangement_;
    Random& rng_;
};

} // namespace zuv
