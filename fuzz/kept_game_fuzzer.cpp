// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the input is the body of a kept game file. What the
// reader takes is replayed on a board of no pixels (every undo, then every
// redo) and written again, and the text written must read back the same.

#include "play/Game.h"
#include "play/KeptGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::optional<zuv::KeptGame> kept = zuv::KeptGame::parse(body, problem);
    if (!kept)
        return -1; // refused: keep it out of the corpus

    const std::string written = kept->format();
    const std::optional<zuv::KeptGame> again = zuv::KeptGame::parse(written, problem);
    if (!again || again->format() != written)
        std::abort();

    zuv::Bitmap source;
    zuv::Canvas canvas;
    zuv::Random rng;
    zuv::Game game(source, canvas, rng);
    game.FHistory.assign(kept->undoList());
    const auto show = [](const zuv::PictureId&) { return true; };
    uint32_t tick = 1000;
    while (game.Undo(tick, show))
        ++tick;
    while (game.Redo(tick, show))
        ++tick;
    if (rng.seed() != 0) // undo and redo never draw
        std::abort();
    zuv::KeptGame replayed{game.FHistory.undoSteps(), std::nullopt};
    if (game.FPlaying)
        replayed.current = game.Snapshot(tick);
    if (!zuv::KeptGame::parse(replayed.format(), problem))
        std::abort();
    return 0;
}
