// SPDX-License-Identifier: GPL-3.0-or-later
// What the reduced view costs: a 24-megapixel canvas reduced whole to the
// view it gets on a 1920 × 1080 screen (1620 × 1080, aspect kept), against
// one memcpy of the picture (BM_Memcpy/mp:24); and the picture control's
// repaint after a pair, reduced copy included, against a memcpy of the
// canvas pixels the pair changed; and the refit of the view to a new window
// size.
#include "BenchPictures.h"
#include "ScreenGame.h"
#include "app/ReducedView.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <tuple>

namespace zuv::bench {

namespace {

constexpr int32_t kViewWidth = 1620;
constexpr int32_t kViewHeight = 1080;

// The canvas with a board's outlines on it, and its line mask.
struct LinedCanvas {
    Canvas canvas;
    std::vector<uint8_t> lines;
    LinedCanvas() {
        const Bitmap& p = photo(24);
        canvas.onDrawn = [this, &p](const Rect& r, bool line) {
            for (int32_t y = r.top; y < r.bottom; ++y)
                std::memset(lines.data() + std::size_t(y) * std::size_t(p.width()) +
                                std::size_t(r.left),
                            line ? 1 : 0, std::size_t(r.right - r.left));
        };
        lines.assign(p.pixelCount(), 0);
        canvas.assign(touchedBitmap(p.width(), p.height()));
        canvas.drawWhole(p);
        BlockList blocks;
        Arrangement arrangement{};
        Random rng{20241218u};
        BuildBlocks(15, 15, 10, p.width() / 15, p.height() / 15, blocks, rng);
        ResetArrangement(arrangement, blocks);
        Board board(p, canvas, blocks, arrangement, rng);
        board.ShuffleBlocks();
        board.DrawOutlines();
    }
};

// The whole canvas reduced, in as many threads as the argument.
void BM_ReduceWhole(benchmark::State& state) {
    static const LinedCanvas& c = *new LinedCanvas; // kept to the end, for every repetition
    ReducedView view;
    const Bitmap& b = c.canvas.bitmap();
    view.setSizes(b.width(), b.height(), kViewWidth, kViewHeight);
    const int threads = int(state.range(0));
    for (auto _ : state) {
        view.refresh(b, c.lines.data(), Rect{0, 0, kViewWidth, kViewHeight}, threads);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(b.pixelCount()));
}

// A 24-megapixel game shown reduced on the real control.
struct ReducedScreen : ScreenGame {
    const Bitmap& source = photo(24);

    ReducedScreen() {
        window.resize(kViewWidth, kViewHeight);
        control->setPicture(touchedBitmap(source.width(), source.height()));
        control->setView(QSize(kViewWidth, kViewHeight));
        window.show();
        BuildBlocks(15, 15, 10, source.width() / 15, source.height() / 15, blocks, rng);
        control->canvas().drawWhole(source);
        ResetArrangement(arrangement, blocks);
        Board board = boardOver(source);
        board.ShuffleBlocks();
        board.DrawOutlines();
        std::tie(a, b) = twoLargestBlocks(blocks);
        paintNow();
    }
    Board board() { return boardOver(source); }
};

// Made once for every repetition and never destroyed: its widgets must not
// outlive the application object at exit.
ReducedScreen& reducedScreen() {
    static ReducedScreen* s = new ReducedScreen;
    return *s;
}

// The repaint after a pair of the two largest blocks of a side-10 board:
// the reduced copy's update where the two blocks changed and the paint of
// those parts (the drawing itself is not timed).
void BM_ReducedRepaintAfterPair(benchmark::State& state) {
    ReducedScreen& s = reducedScreen();
    for (auto _ : state) {
        Board board = s.board();
        board.SwapBlocks(s.a, s.b);
        board.DrawOutlines();
        state.SetIterationTime(secondsOf([&] { s.paintNow(); }));
    }
    state.counters["pixels"] = double(s.pairPixels());
}

// What the control's bookkeeping (the line mask, the stale parts) adds to
// the drawing of the same pair: the pair with the control, less the same
// drawing on the bare canvas.
void BM_ReducedPairBookkeeping(benchmark::State& state) {
    ReducedScreen& s = reducedScreen();
    Canvas& canvas = s.control->canvas();
    for (auto _ : state) {
        Board board = s.board();
        const double withControl = secondsOf([&] {
            board.SwapBlocks(s.a, s.b);
            board.DrawOutlines();
        });
        s.paintNow();
        auto changed = std::move(canvas.onChanged);
        auto drawn = std::move(canvas.onDrawn);
        canvas.onChanged = nullptr;
        canvas.onDrawn = nullptr;
        const double bare = secondsOf([&] {
            board.SwapBlocks(s.a, s.b);
            board.DrawOutlines();
        });
        canvas.onChanged = std::move(changed);
        canvas.onDrawn = std::move(drawn);
        state.SetIterationTime(std::max(0.0, withControl - bare));
    }
    state.counters["pixels"] = double(s.pairPixels());
}

// memcpy of the canvas pixels the pair changed: both blocks, row by row.
void BM_ReducedPairMemcpy(benchmark::State& state) {
    ReducedScreen& s = reducedScreen();
    Bitmap& dst = s.control->canvas().bitmap();
    for (auto _ : state) {
        for (int32_t i : {s.a, s.b}) {
            const Block& b = s.blocks[std::size_t(i)];
            for (int32_t y = b.Top; y < b.Bottom; ++y)
                std::memcpy(dst.row(y) + b.Left, s.source.row(y) + b.Left,
                            std::size_t(b.width()) * sizeof(Rgb));
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(s.pairPixels());
}

// A refit for a new window size: the view of the 24-megapixel game made
// anew for the room the window gives (two sizes a drag passes through, in
// turn) and painted whole, against a memcpy of the picture.
void BM_RefitOnResize(benchmark::State& state) {
    static ReducedScreen* s = new ReducedScreen; // a control of its own
    const QSize rooms[] = {QSize(kViewWidth, kViewHeight), QSize(1500, 1000)};
    int turn = 0;
    for (auto _ : state) {
        const QSize room = rooms[turn++ % 2];
        const double scale = std::min(double(room.width()) / s->source.width(),
                                      double(room.height()) / s->source.height());
        const QSize view(int(s->source.width() * scale), int(s->source.height() * scale));
        state.SetIterationTime(secondsOf([&] {
            s->control->setView(view, room);
            s->paintNow();
        }));
    }
}

BENCHMARK(BM_ReduceWhole)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefitOnResize)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedRepaintAfterPair)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedPairBookkeeping)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedPairMemcpy)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace zuv::bench
