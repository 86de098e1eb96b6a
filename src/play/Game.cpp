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
    BuildBlocks(FCols, FRows, FMaxBlockSide, FCellWidth, FCellHeight, FBlocks, random_);
    ResetArrangement(FArrangement, FBlocks);
    FPlaying = true;
    FSwapCount = 0;
    FClickPhase = 0; // a first pick made before is dropped
    board().ShuffleBlocksOverPicture();
    FStartTick = 0;
    board().DrawOutlines();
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
