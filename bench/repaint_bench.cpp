// SPDX-License-Identifier: GPL-3.0-or-later
// What the screen costs after a pair of clicks: the picture control paints
// only what the drawing changed, against a repaint of the whole picture.
// The window is a full-HD screen's worth of picture, all of it visible.
#include "BenchPictures.h"
#include "ScreenGame.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <tuple>

namespace zuv::bench {

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct Screen : ScreenGame {
    Bitmap source = touchedBitmap(kWidth, kHeight);

    Screen() {
        const Bitmap& p = photo(6);
        for (int32_t y = 0; y < kHeight; ++y)
            std::copy_n(p.row(y), kWidth, source.row(y));
        window.resize(kWidth, kHeight);
        control->setPicture(source);
        window.show();
        BuildBlocks(15, 15, 10, kWidth / 15, kHeight / 15, blocks, rng);
        Board board = boardOver(source);
        ResetArrangement(arrangement, blocks);
        board.ShuffleBlocksOverPicture();
        board.DrawOutlines();
        std::tie(a, b) = twoLargestBlocks(blocks);
        paintNow();
    }
    Board board() { return boardOver(source); }
};

// The paint that follows a swap of the two largest blocks of a side-10
// board and the outlines (the drawing itself is not timed).
void BM_PaintAfterPair(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        Board board = s.board();
        board.SwapBlocks(s.a, s.b);
        board.DrawOutlines();
        state.SetIterationTime(secondsOf([&] { s.paintNow(); }));
    }
    state.counters["share"] = double(s.pairPixels()) / double(int64_t(kWidth) * kHeight);
}

// A paint of the whole visible picture, for comparison.
void BM_PaintWholePicture(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.control->update();
        state.SetIterationTime(secondsOf([&] { s.paintNow(); }));
    }
}

// The shuffle command's drawing on the real control over a 24-megapixel
// picture, through to the screen: the canvas work of BM_Shuffle plus the
// bookkeeping of what changed and the paint of the visible part.
void BM_ShuffleOnControl(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    const Bitmap& source = photo(24);
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* control = new PictureControl(&window);
    control->setPicture(touchedBitmap(source.width(), source.height()));
    window.show();
    BlockList blocks;
    Arrangement arrangement{};
    Random rng;
    for (auto _ : state) {
        rng.setSeed(20241218u);
        BuildBlocks(15, 15, side, source.width() / 15, source.height() / 15, blocks, rng);
        ResetArrangement(arrangement, blocks);
        Board board(source, control->canvas(), blocks, arrangement, rng);
        board.ShuffleBlocksOverPicture();
        board.DrawOutlines();
        paintPending();
    }
}

BENCHMARK(BM_ShuffleOnControl)
    ->ArgName("side")
    ->Arg(18)
    ->Arg(10)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAfterPair)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWholePicture)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace zuv::bench
