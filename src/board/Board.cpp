// SPDX-License-Identifier: GPL-3.0-or-later
#include "Board.h"

#include <algorithm>
#include <vector>

namespace zuv {

namespace {
// Ties the player's moves to the picture: a point is looked up in the block list, a swap exchanges
// two arrangement entries, and the affected blocks are stretched again from the source picture
// onto the canvas. Drawing reads the arrangement, so entries change before their blocks are drawn.
// A new block list needs ResetArrangement first, because the shuffles only exchange the entries
// they find.
constexpr int kSwapsPerRound = 11;
constexpr int kRounds = 5;
} // namespace

// Neighbours overlap by one pixel, so list order decides there: of blocks spanning 0 to 21 and 20
// to 41, both hold x = 20 and the earlier one wins.
int32_t BlockIndexAt(const BlockList& blocks, int32_t x, int32_t y) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].contains(x, y))
            return static_cast<int32_t>(i);
    return kNoBlock;
}

void ResetArrangement(Arrangement& arrangement, const BlockList& blocks) {
    const auto n = std::min<std::size_t>(blocks.size(), kSwapLimit);
    for (std::size_t i = 0; i < n; ++i)
        arrangement[i] = static_cast<int32_t>(i);
}

bool IsSolved(const Arrangement& arrangement, const BlockList& blocks) {
    for (std::size_t i = 0; i < blocks.size() && i < arrangement.size(); ++i)
        if (arrangement[i] != static_cast<int32_t>(i))
            return false;
    return true;
}

bool IsSolved(const Arrangement& arrangement, const BlockList& blocks, const Bitmap& source) {
    for (std::size_t i = 0; i < blocks.size() && i < arrangement.size(); ++i) {
        const int32_t shown = arrangement[i];
        if (shown == static_cast<int32_t>(i))
            continue;
        // An entry that names no block has no content to compare, so the board counts as unsolved.
        if (shown < 0 || std::size_t(shown) >= blocks.size())
            return false;
        const Block& b = blocks[i];
        // Outline pixels are black on the board whatever a block shows.
        const Rect offOutlines{b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1};
        if (!stretchShowsSame(source, rectOf(b), rectOf(blocks[std::size_t(shown)]), offOutlines))
            return false;
    }
    return true;
}

int32_t Board::PickBlockAt(int32_t x, int32_t y) {
    const int32_t i = BlockIndexAt(blocks_, x, y);
    if (i == kNoBlock)
        return kNoBlock;
    const Block& b = blocks_[std::size_t(i)];
    // The brush is used as it stands: DrawOutlines leaves it Clear, while a solid one would paint
    // the picked block white. Black is restored afterwards for the next outlines.
    canvas_.setPenColour(kRed);
    canvas_.rectangle(b.Left, b.Top, b.Right, b.Bottom);
    canvas_.setPenColour(kBlack);
    return i;
}

void Board::DrawOutlines() {
    for (const Block& b : blocks_) {
        // A newly assigned picture brings back the solid brush, which would fill each block with
        // white.
        canvas_.setBrushStyle(Canvas::BrushStyle::Clear);
        canvas_.rectangle(b.Left, b.Top, b.Right, b.Bottom);
    }
}

void Board::DrawBlock(int32_t i) {
    const Block& to = blocks_.at(std::size_t(i));
    const Block& from = blocks_.at(std::size_t(arrangement_[std::size_t(i)]));
    canvas_.stretchFrom(rectOf(to), source_, rectOf(from));
}

void Board::DrawBlocks() {
    // Blocks beyond the arrangement's entries have no content to show.
    const std::size_t count = std::min(blocks_.size(), arrangement_.size());
    for (std::size_t i = 0; i < count; ++i)
        DrawBlock(int32_t(i));
}

void Board::SwapBlocks(int32_t a, int32_t b) {
    if (a < 0 || a >= kSwapLimit || b < 0 || b >= kSwapLimit)
        return;
    std::swap(arrangement_[std::size_t(a)], arrangement_[std::size_t(b)]);
    DrawBlock(a);
    // A block picked twice is drawn once: the second copy would write the
    // same pixels, and a large block is most of the picture.
    if (b != a)
        DrawBlock(b);
}

void Board::ShuffleRound() {
    const auto range = static_cast<int32_t>(blocks_.size()) - 1;
    for (int k = 0; k < kSwapsPerRound; ++k) {
        const int32_t a = rng_.below(range);
        const int32_t b = rng_.below(range);
        SwapBlocks(a, b);
    }
}

void Board::shuffleArrangement() {
    // With 10 blocks the range is 9 and the indices run from 0 to 8. With one block or none both
    // draws give 0, yet the seed still advances.
    const auto range = static_cast<int32_t>(blocks_.size()) - 1;
    for (int k = 0; k < kRounds * kSwapsPerRound; ++k) {
        // Both numbers are drawn before the limit test, so a skipped swap uses up as much of the
        // random sequence as a performed one and later swaps match ShuffleRound's.
        const int32_t a = rng_.below(range);
        const int32_t b = rng_.below(range);
        // SwapBlocks refuses indices from kSwapLimit on (boards of more than
        // 300 blocks), and the arrangement has no room for them.
        if (a >= kSwapLimit || b >= kSwapLimit)
            continue;
        std::swap(arrangement_[std::size_t(a)], arrangement_[std::size_t(b)]);
    }
}

bool Board::moved(std::size_t i) const {
    // The bound is tested first because callers pass every block's index, which may lie past the
    // arrangement's end.
    return i < std::size_t(kSwapLimit) && arrangement_[i] != static_cast<int32_t>(i);
}

void Board::drawMovedBlocks() {
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (moved(i))
            DrawBlock(static_cast<int32_t>(i));
}

void Board::ShuffleBlocks() {
    shuffleArrangement();
    drawMovedBlocks();
}

void Board::ShuffleBlocksOverPicture() {
    // The holes depend on the final arrangement, so the swaps come first. The copy leaves the
    // holes' old pixels in place until drawMovedBlocks covers them.
    shuffleArrangement();
    std::vector<Rect> holes;
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (moved(i))
            holes.push_back(rectOf(blocks_[i]));
    canvas_.drawWholeOutside(source_, holes);
    drawMovedBlocks();
}

} // namespace zuv
