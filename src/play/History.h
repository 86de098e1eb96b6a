// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PictureId.h"
#include "board/Block.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace zuv {

// A game as the player left it, without pixels: its picture by name and
// content, its blocks and arrangement, its swaps and time.
struct GameSnapshot {
    PictureId picture;
    int32_t level = 0; // the largest block side it was cut with
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    BlockList blocks;
    std::vector<int32_t> arrangement; // one entry per block
    int32_t swapCount = 0;
    bool clockStarted = false;
    uint32_t elapsed = 0; // milliseconds on the clock, when it had started

    friend bool operator==(const GameSnapshot&, const GameSnapshot&) = default;
};

// One thing the player did that can be taken back.
struct HistoryStep {
    enum class Kind { Swap, Game, Level };
    Kind kind = Kind::Swap;
    int32_t first = 0;  // Swap: the two picks; Level: the other level
    int32_t second = 0; // Swap
    GameSnapshot game;  // Game: the other game, the one not on the screen

    friend bool operator==(const HistoryStep&, const HistoryStep&) = default;
};

// The player's undo and redo lists: swaps, new games (F2, F3, F4, a drop)
// and level changes. It holds what to go back to, never pixels, and makes
// no random draw. At most kGames earlier games are kept, with their swaps.
class History {
public:
    static constexpr std::size_t kGames = 20;
    // A bound for a game played for days: its oldest swaps go first.
    static constexpr std::size_t kSteps = 100000;

    // A new action of the player: the redo list goes.
    void recordSwap(int32_t first, int32_t second);
    void recordLevel(int32_t previousLevel);
    // A new game replaced `left` (nothing when no game was under way); a
    // game won just before leaves nothing.
    void recordNewGame(std::optional<GameSnapshot> left);
    // A won game is final: its swaps leave the history, and the next game
    // will not bring it back.
    void recordWin();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The step an undo or redo would take back or again.
    const HistoryStep* nextUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }
    const HistoryStep* nextRedo() const { return redo_.empty() ? nullptr : &redo_.back(); }
    // The step was taken back (or again): it moves to the other list,
    // holding what it replaced on the screen.
    void undone(HistoryStep replaced);
    void redone(HistoryStep replaced);
    // An earlier game came back in place of no game under way (a won one,
    // or none yet): there is nothing to redo.
    void undoneOverNoGame();

    const std::deque<HistoryStep>& undoSteps() const { return undo_; }
    const std::deque<HistoryStep>& redoSteps() const { return redo_; }
    // The undo list as read back from a saved file, trimmed to the bounds;
    // nothing to redo.
    void assign(std::deque<HistoryStep> undo);

private:
    void push(HistoryStep step);
    void trim();

    std::deque<HistoryStep> undo_;
    std::deque<HistoryStep> redo_;
    bool won_ = false;
};

} // namespace zuv
