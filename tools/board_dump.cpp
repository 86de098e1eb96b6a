// SPDX-License-Identifier: GPL-3.0-or-later
// board-dump SEED SIDE CELLW CELLH
//
// Starts the game that the shuffle command starts from the generator state
// SEED on the 15 × 15 grid, and prints its blocks one per line as
// "L T R B", then its shuffled arrangement.
#include "play/Game.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

template <typename T> bool parse(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

int usage() {
    std::fputs("usage: board-dump SEED SIDE CELLW CELLH\n"
               "  SEED   generator seed, 0 ... 4294967295\n"
               "  SIDE   largest block side in cells\n"
               "  CELLW  cell width in pixels\n"
               "  CELLH  cell height in pixels\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    uint32_t seed = 0;
    int32_t side = 0, cellWidth = 0, cellHeight = 0;
    if (argc != 5 || !parse(argv[1], seed) || !parse(argv[2], side) || !parse(argv[3], cellWidth) ||
        !parse(argv[4], cellHeight))
        return usage();

    // The game's own shuffle command, on no pixels: an empty picture and
    // canvas draw nothing, and the arrangement alone says what is solved.
    zuv::Random rng(seed);
    zuv::Bitmap source;
    zuv::Canvas canvas;
    zuv::Game game(source, canvas, rng);
    game.FMaxBlockSide = side;
    game.FCellWidth = cellWidth;
    game.FCellHeight = cellHeight;
    game.Shuffle();
    const zuv::BlockList& blocks = game.FBlocks;
    const zuv::Arrangement& arrangement = game.FArrangement;
    for (const zuv::Block& b : blocks)
        std::printf("%d %d %d %d\n", b.Left, b.Top, b.Right, b.Bottom);
    std::fputs("arrangement", stdout);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        std::printf(" %d", arrangement[i]);
    std::fputs("\n", stdout);
    return 0;
}
