// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"
#include "board/Block.h"
#include "board/Board.h"
#include "board/Canvas.h"
#include "board/Random.h"

#include <cstdint>
#include <functional>

namespace zuv {

// The rules of a game, without a window: the partition over the working
// picture, the arrangement of block contents, the pair of clicks, the swap
// count and the clock's start. It draws through the board on a canvas that
// the window shows; pauses, repaints, message boxes and the timer stay with
// the window, which calls the moves below in the order of its handlers.
class Game {
public:
    // The picture, canvas and generator are the window's and outlive the game.
    Game(const Bitmap& source, Canvas& canvas, Random& random)
        : source_(source), canvas_(canvas), random_(random) {}

    // The state of a window just created: no blocks, cells of 5 × 5 pixels.
    void Reset();
    // A new working picture has been put in place: cells from its size, no
    // game and no blocks until the next shuffle.
    void TakePicture();
    // The shuffle command's rules: a new partition at the current level
    // (never of one block), the whole picture with the scrambled blocks and
    // their outlines, the counters and the clock reset. A board the 55 swaps
    // leave solved, or looking whole, gets further swaps until it is not.
    void Shuffle();
    // A press at picture pixel (x, y) at tick `tick`. Ignored (false) when
    // no game is under way; the first accepted press starts the clock. The
    // second press of a pair calls `beforeSwap` with both picks outlined in
    // red, then swaps them.
    bool Press(int32_t x, int32_t y, uint32_t tick, const std::function<void()>& beforeSwap = {});
    // Every block shows its own part of the picture.
    bool IsSolved() const;
    // Ends a won game: the whole picture without outlines, no more play.
    void Win();
    // The peek shows the whole picture (false, and nothing drawn, when no
    // game is under way); its end draws the board back.
    bool PeekStart();
    void PeekEnd();

    Board board() { return Board(source_, canvas_, FBlocks, FArrangement, random_); }

    // Game state, as the window had it.
    BlockList FBlocks;
    Arrangement FArrangement{};
    int32_t FFirstPick = kNoBlock;
    int32_t FSecondPick = kNoBlock;
    int32_t FClickPhase = 0;
    bool FPlaying = false;
    int32_t FSwapCount = 0;
    uint32_t FStartTick = 0; // 0: the clock has not started
    int32_t FMaxBlockSide = 0;
    int32_t FCols = 15;
    int32_t FRows = 15;
    int32_t FCellWidth = 5;
    int32_t FCellHeight = 5;

private:
    void ScrambleFurther();

    const Bitmap& source_;
    Canvas& canvas_;
    Random& random_;
};

} // namespace zuv
