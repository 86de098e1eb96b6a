// SPDX-License-Identifier: GPL-3.0-or-later
// Play without a mouse: the arrow keys move a focus frame from block to
// block, Space and Enter pick as a click at the block's centre does; the
// frame lives on the screen only.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "support/TempDir.h"

#include <QKeyEvent>
#include <QTest>
#include <filesystem>
#include <map>

using namespace zuv;
using namespace zuv::test;

namespace {

using Dir = BlockCursor::Direction;

const Bitmap& picture() {
    static const Bitmap b = distinctPicture(153, 152); // cells 10 × 10
    return b;
}

// The arrow keys that take the cursor from where it is to block `target`,
// found by trying every key from every place the cursor can reach.
std::vector<Qt::Key> keysTo(BlockCursor cursor, const BlockList& blocks, int32_t cw, int32_t ch,
                            int32_t target) {
    const std::pair<Dir, Qt::Key> keys[] = {{Dir::Left, Qt::Key_Left},
                                            {Dir::Right, Qt::Key_Right},
                                            {Dir::Up, Qt::Key_Up},
                                            {Dir::Down, Qt::Key_Down}};
    std::map<std::pair<int32_t, int32_t>, std::vector<Qt::Key>> paths{{cursor.cell(), {}}};
    std::vector<BlockCursor> queue{cursor};
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const std::vector<Qt::Key> path = paths[queue[q].cell()];
        if (queue[q].block(blocks, cw, ch) == target)
            return path;
        for (const auto& [dir, key] : keys) {
            BlockCursor next = queue[q];
            if (next.move(blocks, cw, ch, dir) && !paths.count(next.cell())) {
                std::vector<Qt::Key> longer = path;
                longer.push_back(key);
                paths[next.cell()] = longer;
                queue.push_back(next);
            }
        }
    }
    ADD_FAILURE() << "block " << target << " cannot be reached";
    return {};
}

class KeyboardPlay : public GameFixture {
protected:
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(w().Image1, k, mods); }
    int32_t focused() {
        return p().keyCursor().block(p().blocks(), p().cellWidth(), p().cellHeight());
    }
    // Shows the frame and walks it to block i.
    void goTo(int32_t i) {
        if (!p().keyCursor().visible())
            key(Qt::Key_Down);
        for (Qt::Key k :
             keysTo(p().keyCursor(), p().blocks(), p().cellWidth(), p().cellHeight(), i))
            key(k);
        ASSERT_EQ(focused(), i);
    }
    QImage onScreen() { return w().Image1->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

TEST_F(KeyboardPlay, FrameAppearsWithTheFirstArrowOnTheScreenOnly) {
    startGame(4, 31, picture());
    const Bitmap before = shown();
    const QImage screenBefore = onScreen();
    EXPECT_FALSE(w().Image1->focusFrame());

    // Keys that are not arrows show nothing.
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A})
        key(k);
    EXPECT_FALSE(w().Image1->focusFrame());
    EXPECT_EQ(p().firstPick(), kNoBlock);

    // The first arrow shows the frame where the cursor is: the top-left block.
    key(Qt::Key_Right);
    ASSERT_TRUE(w().Image1->focusFrame());
    EXPECT_EQ(*w().Image1->focusFrame(), rectOf(p().blocks()[0]));
    EXPECT_EQ(shown(), before) << "the frame went into the picture";
    const QImage screen = onScreen();
    EXPECT_NE(screen, screenBefore);
    // White just inside the block's outline, black inside that; the
    // pixels of other blocks stay as they were.
    const Block& b = p().blocks()[0];
    EXPECT_EQ(screen.pixel(b.Left + 1, b.Top + 3), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(b.Left + 2, b.Top + 3), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(b.Left + 3, b.Top + 3), screenBefore.pixel(b.Left + 3, b.Top + 3));
    EXPECT_EQ(screen.pixel(b.Right + 2, b.Top + 3), screenBefore.pixel(b.Right + 2, b.Top + 3));

    // Later arrows move it; the mouse takes it away.
    key(Qt::Key_Right);
    EXPECT_EQ(*w().Image1->focusFrame(), rectOf(p().blocks()[std::size_t(focused())]));
    EXPECT_NE(focused(), 0);
    click(2, 2);
    EXPECT_FALSE(w().Image1->focusFrame());
    // Without the frame the screen shows exactly the picture's pixels.
    const Bitmap& now = shown();
    const QImage picturePixels(reinterpret_cast<const uchar*>(now.data()), now.width(),
                               now.height(), qsizetype(now.bytesPerLine()), QImage::Format_RGB32);
    EXPECT_EQ(onScreen(), picturePixels);
}

TEST_F(KeyboardPlay, TheFrameStepsAsideForThePeekAndComesBackAfterIt) {
    startGame(4, 31, picture());
    goTo(3);
    const QImage framed = onScreen();
    std::optional<Rect> frameDuringPeek{Rect{}};
    QImage screenDuringPeek;
    platform.onSleep = [&] {
        frameDuringPeek = w().Image1->focusFrame();
        screenDuringPeek = onScreen();
    };
    w().mmHelpClick(&w());
    platform.onSleep = nullptr;
    EXPECT_FALSE(frameDuringPeek) << "the frame stayed over the whole picture";
    const QImage whole(reinterpret_cast<const uchar*>(p().source().data()), p().source().width(),
                       p().source().height(), qsizetype(p().source().bytesPerLine()),
                       QImage::Format_RGB32);
    EXPECT_EQ(screenDuringPeek, whole);
    ASSERT_TRUE(w().Image1->focusFrame());
    EXPECT_EQ(focused(), 3);
    EXPECT_EQ(onScreen(), framed);
}

TEST_F(KeyboardPlay, SpaceAndEnterPickAsAClickAtTheCentreDoes) {
    // The same game twice: picked by keys in one window, by the mouse in
    // the other; everything the game keeps and shows must agree.
    for (Qt::Key pickKey : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        FakePlatform otherPlatform;
        FakeChooser otherChooser;
        TFormZuvendel other(otherPlatform, otherChooser);
        FormZuvendelProbe o(other);
        auto start = [&](TFormZuvendel& win, FormZuvendelProbe probe) {
            probe.source() = picture();
            win.Image1->setPicture(picture());
            probe.cellWidth() = 10;
            probe.cellHeight() = 10;
            probe.maxBlockSide() = 4;
            probe.random().setSeed(5);
            win.mmRandomizeClick(&win);
        };
        start(w(), p());
        start(other, o);
        platform.tick = otherPlatform.tick = 5000;

        for (int32_t target : {3, 7, 7, 1}) {
            goTo(target);
            key(pickKey);
            const auto [x, y] = BlockCursor::pickPoint(o.blocks(), target);
            QTest::mouseClick(other.Image1, Qt::LeftButton, {}, QPoint(x, y));
            EXPECT_EQ(p().firstPick(), o.firstPick());
            EXPECT_EQ(p().secondPick(), o.secondPick());
            EXPECT_EQ(p().clickPhase(), o.clickPhase());
            EXPECT_EQ(p().swapCount(), o.swapCount());
            EXPECT_EQ(p().startTick(), o.startTick());
            EXPECT_EQ(p().arrangement(), o.arrangement());
            EXPECT_EQ(shown(), other.Image1->canvas().bitmap());
            EXPECT_EQ(platform.sleeps, otherPlatform.sleeps);
            EXPECT_EQ(w().Bar->panel(2).text, other.Bar->panel(2).text);
        }
        EXPECT_EQ(p().swapCount(), 2);
        form = std::make_unique<TFormZuvendel>(platform, chooser); // a fresh window per key
        platform.sleeps.clear();
    }
}

TEST_F(KeyboardPlay, HeldKeysPickOnceAndKeysWithModifiersAreLeftAlone) {
    startGame(4, 31, picture());
    key(Qt::Key_Down);
    const int32_t start = focused();

    // An auto-repeated Space is not another pick.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(w().Image1, &held);
    EXPECT_EQ(p().clickPhase(), 0);
    key(Qt::Key_Space);
    EXPECT_EQ(p().clickPhase(), 1);

    // Ctrl or Alt with an arrow is not a move.
    for (auto mods : {Qt::ControlModifier, Qt::AltModifier}) {
        key(Qt::Key_Right, mods);
        EXPECT_EQ(focused(), start);
    }
    // Without a game, keys move the frame but pick nothing.
    p().playing() = false;
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    EXPECT_EQ(p().clickPhase(), 1);
}

TEST_F(KeyboardPlay, FrameFollowsNewBlocksAndGoesWithThem) {
    startGame(10, 8, picture());
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    ASSERT_TRUE(w().Image1->focusFrame());

    // F4: new blocks, the frame on the block now under the cursor.
    w().mmRandomizeClick(&w());
    ASSERT_TRUE(w().Image1->focusFrame());
    EXPECT_EQ(*w().Image1->focusFrame(), rectOf(p().blocks()[std::size_t(focused())]));

    // A picture under 15 pixels has no cells to focus.
    startGame(10, 8, distinctPicture(12, 40));
    EXPECT_FALSE(w().Image1->focusFrame());
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    EXPECT_FALSE(w().Image1->focusFrame());
    EXPECT_EQ(p().clickPhase(), 0);
}

// A whole game with the keyboard alone, from the start-up picture to the
// win message.
TEST_F(KeyboardPlay, AWholeGameIsWonWithTheKeyboardAlone) {
    TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(ZUV_BIN_DIR) / "zuvendel.bmp",
                               dir.path() / "zuvendel.bmp");
    platform.programPath = dir.folder() + "zuvendel";
    p().random().setSeed(2024);
    showAndActivate();
    ASSERT_TRUE(p().playing());
    ASSERT_FALSE(p().isSolved());
    // Keys go where a keyboard's keys go: to the widget with the focus,
    // which is the picture.
    ASSERT_EQ(QApplication::focusWidget(), w().Image1);
    const auto typeKey = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    platform.answers = {kIdNo};
    int pairs = 0;
    while (platform.boxes.empty()) {
        const auto pair = nextRepair();
        ASSERT_TRUE(pair) << "solved without a win message";
        for (int32_t block : {pair->first, pair->second}) {
            if (!p().keyCursor().visible())
                typeKey(Qt::Key_Down);
            for (Qt::Key k :
                 keysTo(p().keyCursor(), p().blocks(), p().cellWidth(), p().cellHeight(), block))
                typeKey(k);
            typeKey(Qt::Key_Space);
        }
        ++pairs;
    }
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral(" %1 próbával!").arg(pairs)));
    EXPECT_FALSE(w().isVisible()); // "Nem" closes the game
}
