// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakePlatform.h"
#include "FormZuvendelProbe.h"
#include "app/Application.h"
#include "app/PictureControl.h"
#include "board/Board.h"
#include "board/Partition.h"
#include "support/TempDir.h"

#include <QTest>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

namespace zuv::test {

// A picture whose every pixel has its own colour, so a wrong source pixel
// shows in any comparison.
inline Bitmap distinctPicture(int32_t width, int32_t height) {
    Bitmap b = Bitmap::uninitialised(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            b.setPixel(x, y, 0xFF000000u | uint32_t(y * width + x + 1));
    return b;
}

// A seed whose partition at `side` has a block count that `wanted` accepts
// on cells of 10 × 10 pixels and whose shuffle leaves the board solved or
// not, as asked.
inline uint32_t findSeed(int32_t side, bool (*wanted)(std::size_t), bool solved) {
    for (uint32_t seed = 1;; ++seed) {
        Random rng(seed);
        BlockList blocks;
        BuildBlocks(15, 15, side, 10, 10, blocks, rng);
        if (!wanted(blocks.size()))
            continue;
        Arrangement a{};
        Bitmap none;
        Canvas canvas;
        ResetArrangement(a, blocks);
        Board(none, canvas, blocks, a, rng).ShuffleBlocks();
        if (IsSolved(a, blocks) == solved)
            return seed;
    }
}

// A window under the fake platform, with helpers to put a picture in place
// and to click on the picture control.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static_cast<Application*>(QCoreApplication::instance())->setPlatform(platform);
        // Each test a player's first start: no choices remembered but its own.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
        form = std::make_unique<TFormZuvendel>(platform, chooser);
    }

    TFormZuvendel& w() { return *form; }
    FormZuvendelProbe p() { return FormZuvendelProbe(*form); }
    const Bitmap& shown() { return w().Image1->canvas().bitmap(); }

    // Puts a picture in place as a load does, without a file.
    void usePicture(const Bitmap& picture) {
        p().source() = picture;
        w().Image1->setPicture(picture);
        p().cellWidth() = picture.width() / 15;
        p().cellHeight() = picture.height() / 15;
    }
    // A new game on the picture at the given side, from a known seed.
    void startGame(int32_t side, uint32_t seed, const Bitmap& picture) {
        usePicture(picture);
        p().maxBlockSide() = side;
        p().random().setSeed(seed);
        w().mmRandomizeClick(&w());
    }

    // Starts the window as the program does: its first picture is a random
    // one from the program folder; with none there it opens the (fake)
    // dialog, which cancels.
    void startUp() {
        w().Start();
        // The window's exposure, then the look that follows its paint.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Function keys reach the window only while it is shown and active; it
    // is started first when it is not shown yet. The player's first click
    // comes well after the activation, so it is taken as a press.
    void showAndActivate() {
        if (w().isActiveWindow())
            return;
        if (!w().isVisible())
            startUp();
        QApplication::setActiveWindow(&w());
        QCoreApplication::processEvents();
        platform.tick += 1000;
    }
    void pressKey(Qt::Key key) {
        showAndActivate();
        QTest::keyClick(&w(), key);
    }

    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(w().Image1, button, {}, QPoint(x, y));
    }
    // Where a press reaches picture pixel (x, y) at the control's view
    // scale: the first device pixel that shows it, in logical pixels.
    QPoint viewPoint(int32_t x, int32_t y) {
        const QPoint d = w().Image1->viewPosition(x, y);
        const qreal ratio = w().Image1->pixelRatio();
        return QPoint(int(std::floor((d.x() + 0.5) / ratio)),
                      int(std::floor((d.y() + 0.5) / ratio)));
    }
    void clickBlock(int32_t i, Qt::MouseButton button = Qt::LeftButton) {
        const Block& b = p().blocks().at(std::size_t(i));
        const QPoint at = viewPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
        click(at.x(), at.y(), button);
    }
    // The next pair whose swap puts a content back where it belongs: the
    // first block that shows another's content, and the block that shows
    // its own; nothing once the board is solved.
    std::optional<std::pair<int32_t, int32_t>> nextRepair() {
        const BlockList& blocks = p().blocks();
        const Arrangement& a = p().arrangement();
        int32_t i = 0;
        while (i < int32_t(blocks.size()) && a[std::size_t(i)] == i)
            ++i;
        if (i == int32_t(blocks.size()))
            return std::nullopt;
        int32_t j = 0;
        while (a[std::size_t(j)] != i)
            ++j;
        return std::pair{i, j};
    }
    // Pairs of clicks that put every block's content back; the last pair is
    // left for the caller when `keepLast` is set. Returns the pairs made.
    int solveByClicks(bool keepLast = false) {
        int pairs = 0;
        for (;;) {
            const auto pair = nextRepair();
            if (!pair)
                return pairs;
            clickBlock(pair->first);
            clickBlock(pair->second);
            ++pairs;
            if (keepLast && !p().playing())
                return pairs;
        }
    }

    TempDir config; // the XDG config folder
    FakePlatform platform;
    FakeChooser chooser;
    std::unique_ptr<TFormZuvendel> form;
};

} // namespace zuv::test
