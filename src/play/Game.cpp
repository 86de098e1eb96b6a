// SPDX-License-Identifier: GPL-3.0-or-later
#include "Game.h"

#include "board/Partition.h"

namespace zuv {

void Game::Reset() {
    FBlocks = BlockList();
    FCols = 15;
    FRows = 15;
    FCellWidth = 5;
    FCellHeight = 5;
    FFirstPick = kNoBlock;
    FSecondPick = kNoBlock;
    FClickPhase = 0;
    FPlaying = false;
    FSwapCount = 0;
    FStartTick = 0;
}

void Game::TakePicture() {
    FCellWidth = source_.width() / FCols;
    FCellHeight = source_.height() / FRows;
    FPlaying = false;
    ClearBlocks(FBlocks);
    FStartTick = 0;
}

void Game::Shuffle() {
    // A single block is no puzzle: the partition is drawn again.
    do
        BuildBlocks(FCols, FRows, FMaxBlockSide, FCellWidth, FCellHeight, FBlocks, random_);
    while (FBlocks.size() == 1);
    ResetArrangement(FArrangement, FBlocks);
    FPlaying = true;
    FSwapCount = 0;
    FClickPhase = 0; // a first pick made before is dropped
    board().ShuffleBlocksOverPicture();
    ScrambleFurther();
    FStartTick = 0;
    board().DrawOutlines();
}

namespace {
// A picture that looks whole in any arrangement (a flat colour) can't be
// scrambled to the eye; after this many further swaps only the arrangement
// counts.
constexpr int kLookSwaps = 20;
} // namespace

void Game::ScrambleFurther() {
    // The 55 swaps draw below count − 1, so they can leave the board solved;
    // further swaps drawn below the count move every block. A board without
    // pixels (no picture yet) is judged by its arrangement alone.
    const auto n = int32_t(FBlocks.size());
    if (n < 2)
        return;
    const auto looksWhole = [&](int swaps) {
        return !source_.empty() && swaps < kLookSwaps && IsSolved();
    };
    for (int swaps = 0; zuv::IsSolved(FArrangement, FBlocks) || looksWhole(swaps); ++swaps) {
        const int32_t a = random_.below(n);
        const int32_t b = random_.below(n);
        board().SwapBlocks(a, b);
    }
}

bool Game::Press(int32_t x, int32_t y, uint32_t tick, const std::function<void()>& beforeSwap) {
    if (!FPlaying)
        return false;
    if (FStartTick == 0)
        FStartTick = tick;

    if (FClickPhase == 0)
        FFirstPick = board().PickBlockAt(x, y);
    else
        FSecondPick = board().PickBlockAt(x, y);

    if (FClickPhase == 1) {
        if (beforeSwap)
            beforeSwap();
        ++FSwapCount;
        board().SwapBlocks(FFirstPick, FSecondPick);
        board().DrawOutlines();
    }

    if (++FClickPhase > 1)
        FClickPhase = 0;
    return true;
}

bool Game::IsSolved() const {
    return zuv::IsSolved(FArrangement, FBlocks, source_);
}

void Game::Win() {
    canvas_.drawWhole(source_);
    FPlaying = false;
}

bool Game::PeekStart() {
    if (!FPlaying)
        return false;
    canvas_.drawWhole(source_);
    return true;
}

void Game::PeekEnd() {
    board().DrawBlocks(); // every block in list order, as DrawBlock would
    board().DrawOutlines();
}

} // namespace zuv
