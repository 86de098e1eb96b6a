// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "History.h"

#include <deque>
#include <optional>
#include <string>

namespace zuv {

// The game on the screen when the window closed and the undo list that led
// to it, as a small text file (the format is in the README). Its reader
// takes nothing it can't vouch for: every count, index and rectangle is
// checked, so a damaged or hostile file is refused whole.
struct KeptGame {
    std::deque<HistoryStep> undo;
    std::optional<GameSnapshot> current; // nothing after a win

    std::string format() const;
    // The kept game, or nothing with the reason in `problem`.
    static std::optional<KeptGame> parse(const std::string& body, std::string& problem);

    // The undo list of the next run: the steps, then the game at the close,
    // which the first undo after the next run's first game brings back.
    std::deque<HistoryStep> undoList() const;
};

// The file "game.txt" in the game's folder, read and written safely.
class KeptGameFile {
public:
    static constexpr const char* kFileName = "game.txt";
    static constexpr const char* kKind = "zuvendel-game";
    // 2: pictures hashed eight bytes a step (1: a byte a step).
    static constexpr int kVersion = 2;

    KeptGameFile(FileSystem& fs, std::string folder);
    // The game kept, or nothing (no file, or one ignored: `note` says why).
    std::optional<KeptGame> load(std::string& note);
    // False, with the reason in `note`, when it could not be written.
    bool save(const KeptGame& game, std::string& note);

private:
    FileSystem& fs_;
    std::string folder_;
};

} // namespace zuv
