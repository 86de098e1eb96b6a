// SPDX-License-Identifier: GPL-3.0-or-later
// The board's drawing, on photo-sized pictures, beside the memcpy that is
// its yardstick: the shuffle command's drawing, one pair of clicks, the
// peek's redraw, the outlines alone and the solved test after a pair.
#include "BenchPictures.h"
#include "board/Board.h"
#include "board/Canvas.h"
#include "board/Partition.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace zuv::bench {

namespace {

constexpr int32_t kGrid = 15;
// A fixed seed keeps the partition, and so the work, the same in every run.
// With it a side-18 board has blocks of many sizes, as a typical game does.
constexpr uint32_t kSeed = 20241218u;

// The game state the board operations work on, for one picture size.
struct Game {
    const Bitmap& source;
    Canvas canvas;
    BlockList blocks;
    Arrangement arrangement{};
    Random rng;
    int32_t side;

    Game(int megapixels, int32_t side) : Game(photo(megapixels), side) {}
    Game(const Bitmap& picture, int32_t side) : source(picture), side(side) {
        canvas.assign(touchedBitmap(source.width(), source.height()));
        canvas.drawWhole(source);
    }
    Board board() { return Board(source, canvas, blocks, arrangement, rng); }

    // The drawing of the shuffle command: a new partition, the whole
    // picture with the 55 swaps' moved blocks over it, the outlines.
    void shuffleCommand() {
        rng.setSeed(kSeed);
        BuildBlocks(kGrid, kGrid, side, source.width() / kGrid, source.height() / kGrid, blocks,
                    rng);
        ResetArrangement(arrangement, blocks);
        board().ShuffleBlocksOverPicture();
        board().DrawOutlines();
    }

    int64_t area(std::size_t i) const { return int64_t(blocks[i].width()) * blocks[i].height(); }
    // Indices of the two largest blocks, largest first.
    std::pair<int32_t, int32_t> twoLargest() const {
        std::vector<int32_t> order(blocks.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int32_t(i);
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return area(std::size_t(a)) > area(std::size_t(b));
        });
        return {order.at(0), order.at(1)};
    }
    int64_t movedPixels() const {
        int64_t n = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (arrangement[i] != int32_t(i))
                n += area(i);
        return n;
    }
};

int megapixelsOf(const benchmark::State& state, int index) {
    return static_cast<int>(state.range(index));
}

void setPixelRate(benchmark::State& state, int64_t pixelsPerIteration) {
    state.SetBytesProcessed(state.iterations() * pixelsPerIteration * int64_t(sizeof(Rgb)));
}

// One memcpy of the whole picture's pixels onto the control's bitmap.
void BM_Memcpy(benchmark::State& state) {
    Game g(megapixelsOf(state, 0), 1);
    Bitmap& dst = g.canvas.bitmap();
    const std::size_t bytes = g.source.pixelCount() * sizeof(Rgb);
    for (auto _ : state) {
        std::memcpy(dst.data(), g.source.data(), bytes);
        benchmark::ClobberMemory();
    }
    setPixelRate(state, int64_t(g.source.pixelCount()));
}

void BM_Shuffle(benchmark::State& state) {
    Game g(megapixelsOf(state, 1), int32_t(state.range(0)));
    for (auto _ : state) {
        g.shuffleCommand();
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = double(g.blocks.size());
    state.counters["moved"] = double(g.movedPixels()) / double(g.source.pixelCount());
    setPixelRate(state, int64_t(g.source.pixelCount()));
}

// One completed pair of clicks on the two largest blocks of a side-18
// board, without the pause: two red outlines, the swap's two stretch copies
// and all outlines again. Every iteration swaps the pair back or forth.
void BM_Pair(benchmark::State& state) {
    Game g(megapixelsOf(state, 0), 18);
    g.shuffleCommand();
    const auto [a, b] = g.twoLargest();
    const Block& ba = g.blocks[std::size_t(a)];
    const Block& bb = g.blocks[std::size_t(b)];
    for (auto _ : state) {
        Board board = g.board();
        board.PickBlockAt((ba.Left + ba.Right) / 2, (ba.Top + ba.Bottom) / 2);
        board.PickBlockAt((bb.Left + bb.Right) / 2, (bb.Top + bb.Bottom) / 2);
        board.SwapBlocks(a, b);
        board.DrawOutlines();
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = double(g.blocks.size());
    setPixelRate(state, g.area(std::size_t(a)) + g.area(std::size_t(b)));
}

// The yardstick of a pair: one memcpy of as many pixels as its two copies
// write.
void BM_PairMemcpy(benchmark::State& state) {
    Game g(megapixelsOf(state, 0), 18);
    g.shuffleCommand();
    const auto [a, b] = g.twoLargest();
    const std::size_t bytes =
        std::size_t(g.area(std::size_t(a)) + g.area(std::size_t(b))) * sizeof(Rgb);
    for (auto _ : state) {
        std::memcpy(g.canvas.bitmap().data(), g.source.data(), bytes);
        benchmark::ClobberMemory();
    }
    setPixelRate(state, int64_t(bytes / sizeof(Rgb)));
}

// The black outlines of every block, as a pair and the shuffle end with.
void BM_Outlines(benchmark::State& state) {
    Game g(megapixelsOf(state, 1), int32_t(state.range(0)));
    g.shuffleCommand();
    for (auto _ : state) {
        g.board().DrawOutlines();
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = double(g.blocks.size());
}

// The peek's redraw after its pause: every block stretched from the
// working picture, then the outlines.
void BM_Peek(benchmark::State& state) {
    Game g(megapixelsOf(state, 1), int32_t(state.range(0)));
    g.shuffleCommand();
    for (auto _ : state) {
        Board board = g.board();
        board.DrawBlocks();
        board.DrawOutlines();
        benchmark::ClobberMemory();
    }
    state.counters["blocks"] = double(g.blocks.size());
    setPixelRate(state, int64_t(g.source.pixelCount()));
}

// The solved test after a pair on a scrambled photo: the first displaced
// block differs at once.
void BM_SolvedTest(benchmark::State& state) {
    Game g(megapixelsOf(state, 0), 18);
    g.shuffleCommand();
    bool solved = true;
    for (auto _ : state) {
        solved = IsSolved(g.arrangement, g.blocks, g.source);
        benchmark::DoNotOptimize(solved);
    }
    if (solved)
        state.SkipWithError("a scrambled photo tested as solved");
    state.counters["blocks"] = double(g.blocks.size());
    setPixelRate(state, int64_t(g.source.pixelCount()));
}

// Its worst case: a flat picture, where every displaced block is compared
// whole and found equal.
void BM_SolvedTestFlat(benchmark::State& state) {
    const PictureSize size = sizeFor(megapixelsOf(state, 1));
    const Bitmap flat = Bitmap::filled(size.width, size.height, rgb(40, 90, 160));
    Game g(flat, int32_t(state.range(0)));
    g.shuffleCommand();
    bool solved = false;
    for (auto _ : state) {
        solved = IsSolved(g.arrangement, g.blocks, g.source);
        benchmark::DoNotOptimize(solved);
    }
    if (!solved)
        state.SkipWithError("a flat picture tested as not solved");
    state.counters["blocks"] = double(g.blocks.size());
    state.counters["moved"] = double(g.movedPixels()) / double(g.source.pixelCount());
    setPixelRate(state, int64_t(g.source.pixelCount()));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("mp");
    for (const PictureSize& s : kSizes)
        b->Arg(s.megapixels);
    b->Unit(benchmark::kMillisecond);
}

void sidesAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"side", "mp"});
    for (int side : {18, 10, 1})
        for (const PictureSize& s : kSizes)
            b->Args({side, s.megapixels});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Memcpy)->Apply(sizes);
BENCHMARK(BM_Shuffle)->Apply(sidesAndSizes);
BENCHMARK(BM_Pair)->Apply(sizes);
BENCHMARK(BM_PairMemcpy)->Apply(sizes);
BENCHMARK(BM_Outlines)->Apply(sidesAndSizes);
BENCHMARK(BM_Peek)->Apply(sidesAndSizes);
BENCHMARK(BM_SolvedTest)->Apply(sizes);
BENCHMARK(BM_SolvedTestFlat)->Apply(sidesAndSizes);

} // namespace

} // namespace zuv::bench
