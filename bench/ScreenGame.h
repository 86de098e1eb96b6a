// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the repaint benchmarks share: a game on the real picture control in
// a window of its own, and a stopwatch for the part of an iteration that
// counts.

#include "app/PictureControl.h"
#include "board/Board.h"
#include "board/Partition.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>

namespace zuv::bench {

// The seconds that f takes.
inline double secondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Delivers the pending update requests, which paint the dirty region.
inline void paintPending() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

// The control, its board, and the two blocks a pair swaps (the two largest,
// once the caller has built the board).
struct ScreenGame {
    QWidget window;
    PictureControl* control = new PictureControl(&window);
    BlockList blocks;
    Arrangement arrangement{};
    Random rng{20241218u};
    int32_t a = 0, b = 1;

    Board boardOver(const Bitmap& source) {
        return Board(source, control->canvas(), blocks, arrangement, rng);
    }
    void paintNow() { paintPending(); }
    // The pixels of the pair's two blocks.
    int64_t pairPixels() const {
        const Block &ba = blocks[std::size_t(a)], &bb = blocks[std::size_t(b)];
        return int64_t(ba.width()) * ba.height() + int64_t(bb.width()) * bb.height();
    }
};

} // namespace zuv::bench
