// SPDX-License-Identifier: GPL-3.0-or-later
#include "Game.h"

#include "board/Partition.h"

#include <utility>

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

void Game::TakePicture(const PictureId& picture, uint32_t now) {
    if (FPlaying && !leaving_)
        leaving_ = Snapshot(now);
    FPicture = picture;
    FCellWidth = source_.width() / FCols;
    FCellHeight = source_.height() / FRows;
    FPlaying = false;
    ClearBlocks(FBlocks);
    FStartTick = 0;
}

void Game::Shuffle(uint32_t now) {
    std::optional<GameSnapshot> left = std::exchange(leaving_, std::nullopt);
    if (!left && FPlaying)
        left = Snapshot(now);
    // A single block is no puzzle: the partition is drawn again.
    do
        BuildBlocks(FCols, FRows, FMaxBlockSide, FCellWidth, FCellHeight, FBlocks, random_);
    while (FBlocks.size() == 1);
    FCutLevel = FMaxBlockSide;
    ResetArrangement(FArrangement, FBlocks);
    FPlaying = true;
    FSwapCount = 0;
    FClickPhase = 0; // a first pick made before is dropped
    board().ShuffleBlocksOverPicture();
    ScrambleFurther();
    FStartTick = 0;
    board().DrawOutlines();
    FHistory.recordNewGame(std::move(left));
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
        FHistory.recordSwap(FFirstPick, FSecondPick);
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
    FHistory.recordWin();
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

GameSnapshot Game::Snapshot(uint32_t now) const {
    GameSnapshot g;
    g.picture = FPicture;
    g.level = FCutLevel;
    g.cellWidth = FCellWidth;
    g.cellHeight = FCellHeight;
    g.blocks = FBlocks;
    const auto n = std::min<std::size_t>(FBlocks.size(), kSwapLimit);
    g.arrangement.assign(FArrangement.begin(), FArrangement.begin() + std::ptrdiff_t(n));
    g.swapCount = FSwapCount;
    g.clockStarted = FStartTick != 0;
    g.elapsed = g.clockStarted ? now - FStartTick : 0;
    return g;
}

void Game::Restore(const GameSnapshot& game, uint32_t now) {
    FPicture = game.picture;
    FCutLevel = game.level;
    FCellWidth = game.cellWidth;
    FCellHeight = game.cellHeight;
    FBlocks = game.blocks;
    std::copy(game.arrangement.begin(), game.arrangement.end(), FArrangement.begin());
    FSwapCount = game.swapCount;
    FPlaying = true;
    FClickPhase = 0;
    FFirstPick = kNoBlock;
    FSecondPick = kNoBlock;
    // 0 means a clock not started: a start that falls on it moves by 1 ms.
    FStartTick = 0;
    if (game.clockStarted)
        FStartTick = now - game.elapsed == 0 ? uint32_t(-1) : now - game.elapsed;
    canvas_.drawWhole(source_);
    board().DrawBlocks();
    board().DrawOutlines();
}

void Game::DropPick() {
    FClickPhase = 0;
    if (FPlaying)
        board().DrawOutlines(); // the red outline of the pick goes
}

void Game::ChangeLevel(int32_t level) {
    if (level == FMaxBlockSide)
        return;
    // The first level set, as the window is created, is no change.
    if (FMaxBlockSide != 0)
        FHistory.recordLevel(FMaxBlockSide);
    FMaxBlockSide = level;
}

std::optional<HistoryStep> Game::Apply(const HistoryStep& step, int32_t swapDelta, uint32_t now,
                                       const ShowPicture& showPicture) {
    HistoryStep replaced = step;
    switch (step.kind) {
    case HistoryStep::Kind::Swap:
        // A swap is its own inverse, and a pair with a miss swapped nothing.
        board().SwapBlocks(step.first, step.second);
        FSwapCount += swapDelta;
        break;
    case HistoryStep::Kind::Level:
        replaced.first = std::exchange(FMaxBlockSide, step.first);
        break;
    case HistoryStep::Kind::Game:
        replaced.game = Snapshot(now);
        if (step.game.picture != FPicture && !showPicture(step.game.picture))
            return std::nullopt;
        Restore(step.game, now);
        return replaced;
    }
    DropPick();
    return replaced;
}

bool Game::Undo(uint32_t now, const ShowPicture& showPicture) {
    const HistoryStep* step = FHistory.nextUndo();
    if (!step)
        return false;
    const bool overNoGame = step->kind == HistoryStep::Kind::Game && !FPlaying;
    std::optional<HistoryStep> replaced = Apply(*step, -1, now, showPicture);
    if (!replaced)
        return false;
    if (overNoGame)
        FHistory.undoneOverNoGame();
    else
        FHistory.undone(std::move(*replaced));
    return true;
}

bool Game::Redo(uint32_t now, const ShowPicture& showPicture) {
    const HistoryStep* step = FHistory.nextRedo();
    if (!step)
        return false;
    std::optional<HistoryStep> replaced = Apply(*step, +1, now, showPicture);
    if (!replaced)
        return false;
    FHistory.redone(std::move(*replaced));
    return true;
}

} // namespace zuv
