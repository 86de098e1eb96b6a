// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"
#include "board/Block.h"
#include "board/Board.h"
#include "board/Canvas.h"
#include "board/Random.h"
#include "play/History.h"
#include "play/PictureId.h"

#include <cstdint>
#include <functional>
#include <optional>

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
    // A new working picture, `picture`, has been put in place at tick `now`:
    // cells from its size, no game and no blocks until the next shuffle.
    void TakePicture(const PictureId& picture = {}, uint32_t now = 0);
    // The shuffle command's rules: a new partition at the current level
    // (never of one block), the whole picture with the scrambled blocks and
    // their outlines, the counters and the clock reset. A board the 55 swaps
    // leave solved, or looking whole, gets further swaps until it is not.
    // The game it replaces, if one was under way, goes into the history.
    void Shuffle(uint32_t now = 0);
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

    // The game as it stands at tick `now`, and the game put back as it was,
    // drawn whole (the working picture must be its picture), with no pick
    // pending and its clock running on from its time.
    GameSnapshot Snapshot(uint32_t now) const;
    void Restore(const GameSnapshot& game, uint32_t now);

    // Undo and redo of the history's next step. A step that goes back to
    // another game asks `showPicture` to put that game's picture in place
    // first when it is not the current one; when it can't, nothing changes.
    // A pending first pick is dropped. False when nothing was done.
    using ShowPicture = std::function<bool(const PictureId&)>;
    bool Undo(uint32_t now, const ShowPicture& showPicture);
    bool Redo(uint32_t now, const ShowPicture& showPicture);
    // The player changed the level for the next game.
    void ChangeLevel(int32_t level);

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
    PictureId FPicture;    // what the working picture was read from
    int32_t FCutLevel = 0; // the level the game under way was cut at
    History FHistory;

private:
    void ScrambleFurther();
    // Carries out a step of either list; what it replaced, or nothing when
    // the step's picture could not be shown.
    std::optional<HistoryStep> Apply(const HistoryStep& step, int32_t swapDelta, uint32_t now,
                                     const ShowPicture& showPicture);
    void DropPick();

    std::optional<GameSnapshot> leaving_; // the game a new picture replaced

    const Bitmap& source_;
    Canvas& canvas_;
    Random& random_;
};

} // namespace zuv
