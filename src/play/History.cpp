// SPDX-License-Identifier: GPL-3.0-or-later
#include "History.h"

#include <algorithm>
#include <utility>

namespace zuv {

namespace {
// Keeps the undo and redo lists as two stacks whose next step is at the back. A recorded swap or
// level change goes through push, which empties the redo list and trims; undone and redone pop a
// step from one list and put what it replaced on the other. recordWin leaves won_ set, so the next
// recordNewGame stores no game.
std::size_t gamesIn(const std::deque<HistoryStep>& steps) {
    return std::size_t(std::count_if(steps.begin(), steps.end(), [](const HistoryStep& s) {
        return s.kind == HistoryStep::Kind::Game;
    }));
}
} // namespace

void History::push(HistoryStep step) {
    undo_.push_back(std::move(step));
    redo_.clear();
    trim();
}

void History::trim() {
    // The oldest game goes with the swaps made in it, which lie before it.
    while (gamesIn(undo_) > kGames) {
        // This stops at a Game step before the list runs out, since the outer condition has just
        // counted more than kGames of them.
        while (undo_.front().kind != HistoryStep::Kind::Game)
            undo_.pop_front();
        undo_.pop_front();
    }
    while (undo_.size() > kSteps)
        undo_.pop_front();
    while (gamesIn(redo_) > kGames || redo_.size() > kSteps)
        redo_.pop_front();
}

void History::recordSwap(int32_t first, int32_t second) {
    push({HistoryStep::Kind::Swap, first, second, {}});
}

void History::recordLevel(int32_t previousLevel) {
    push({HistoryStep::Kind::Level, previousLevel, 0, {}});
}

void History::recordNewGame(std::optional<GameSnapshot> left) {
    // The exchange comes first in the test, so won_ is cleared even when left is empty.
    if (std::exchange(won_, false) || !left) {
        redo_.clear();
        return;
    }
    push({HistoryStep::Kind::Game, 0, 0, std::move(*left)});
}

void History::recordWin() {
    while (!undo_.empty() && undo_.back().kind != HistoryStep::Kind::Game)
        undo_.pop_back();
    redo_.clear();
    won_ = true;
}

void History::undone(HistoryStep replaced) {
    undo_.pop_back();
    redo_.push_back(std::move(replaced));
}

void History::redone(HistoryStep replaced) {
    redo_.pop_back();
    undo_.push_back(std::move(replaced));
}

void History::undoneOverNoGame() {
    undo_.pop_back();
    redo_.clear();
    won_ = false;
}

void History::assign(std::deque<HistoryStep> undo) {
    undo_ = std::move(undo);
    redo_.clear();
    won_ = false;
    trim();
}

} // namespace zuv
