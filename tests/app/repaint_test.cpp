// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the screen during a pair of clicks: the picture control
// paints the picked blocks' rectangles and nothing else, yet everything that
// changed in them, the red outlines before the pause included.
#include "GameFixture.h"
#include "board/Board.h"

#include <QPaintEvent>
#include <functional>

using namespace zuv;
using namespace zuv::test;

namespace {

// Collects the regions the picture control paints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

QRect qRectOf(const Block& b) {
    return QRect(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
}

// The first pixel that differs between the pictures and lies outside the
// region, if any.
testing::AssertionResult changesPainted(const Bitmap& before, const Bitmap& after,
                                        const QRegion& painted) {
    for (int32_t y = 0; y < after.height(); ++y)
        for (int32_t x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && !painted.contains(QPoint(x, y)))
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") changed but was not painted";
    return testing::AssertionSuccess();
}

// Cells of 20 × 12 pixels; the columns from 301 on lie beyond the board.
const Bitmap& picture() {
    static const Bitmap b = distinctPicture(310, 190);
    return b;
}

constexpr int32_t kMiss = -1;

struct PairCase {
    const char* name;
    // Picks the two blocks of the pair on the board (kMiss: a click that
    // hits no block).
    std::function<std::pair<int32_t, int32_t>(const BlockList&)> picks;
};

int32_t rightNeighbourOf(const BlockList& blocks, int32_t i) {
    const Block& a = blocks[std::size_t(i)];
    for (std::size_t j = 0; j < blocks.size(); ++j)
        if (blocks[j].Left == a.Right - 1 && blocks[j].Top <= a.Top && a.Top < blocks[j].Bottom)
            return int32_t(j);
    return kMiss;
}

const PairCase kPairs[] = {
    {"far apart", [](const BlockList& b) { return std::pair(0, int32_t(b.size()) - 2); }},
    {"neighbours sharing a line",
     [](const BlockList& b) { return std::pair(0, rightNeighbourOf(b, 0)); }},
    {"same block twice", [](const BlockList&) { return std::pair(3, 3); }},
    {"a miss, then a block", [](const BlockList&) { return std::pair(kMiss, 2); }},
};

class PairRepaint : public GameFixture {
protected:
    void clickPick(int32_t i) {
        if (i == kMiss)
            click(305, 5); // right of the board
        else
            clickBlock(i);
    }
};

TEST_F(PairRepaint, PaintsThePickedBlocksAndAllTheyChanged) {
    showAndActivate();
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        startGame(10, 77, picture());
        const auto [a, b] = c.picks(p().blocks());
        ASSERT_NE(b, kMiss) << "the board has no such pair";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents(); // the new game is on screen

        QRegion allowed;
        for (int32_t i : {a, b})
            if (i != kMiss)
                allowed += qRectOf(p().blocks()[std::size_t(i)]);

        const Bitmap before = shown();
        PaintLog log(w().Image1);
        Bitmap atPause;
        QRegion paintedByPause;
        platform.onSleep = [&] {
            atPause = shown();
            paintedByPause = log.painted;
        };
        clickPick(a);
        clickPick(b);
        platform.onSleep = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();

        ASSERT_FALSE(atPause.empty()) << "the pair never paused";
        // The red outlines were on screen during the pause.
        EXPECT_TRUE(changesPainted(before, atPause, paintedByPause));
        // The screen shows the board after the pair, painted only where the
        // two blocks lie.
        EXPECT_TRUE(changesPainted(before, shown(), log.painted));
        EXPECT_FALSE(log.painted.isEmpty());
        EXPECT_TRUE((log.painted - allowed).isEmpty())
            << "painted beyond the blocks: " << (log.painted - allowed).boundingRect().x() << ","
            << (log.painted - allowed).boundingRect().y() << " "
            << (log.painted - allowed).boundingRect().width() << "x"
            << (log.painted - allowed).boundingRect().height();
    }
}

} // namespace
