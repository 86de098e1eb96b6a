// SPDX-License-Identifier: GPL-3.0-or-later
// A game in the window: the shuffle command, pairs of clicks, the win, the
// peek and the status panels, driven by real mouse and key events.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "board/Partition.h"
#include "play/StatusTexts.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <numeric>

using namespace zuv;
using namespace zuv::test;

namespace {

// Plays whole games through the window with mouse and key events, then compares the game's state,
// the pixels shown and the panel texts. The fixture's platform supplies the clock, records pauses
// and message boxes, and gives the answers queued for it; its hooks let a test look at the screen
// in the middle of a pause or behind a box. Answers and hooks must therefore be set before the
// click that needs them. Seeds are fixed or searched for by block count, so that each game has
// enough blocks for its test.
const Bitmap& picture() {
    static const Bitmap b = distinctPicture(153, 152); // cells 10 × 10, 3 and 2 pixels spare
    return b;
}

// Panel 1 holds the elapsed time and panel 2 the number of swaps.
QString panelText(TFormZuvendel& w, int i) {
    return w.Bar->panel(i).text;
}

} // namespace

class ShuffleCommand : public GameFixture {};

TEST_F(ShuffleCommand, ResetsTheGameFromAnyState) {
    startGame(10, 77, picture());
    click(5, 5); // clock started, first pick pending
    // The counter is handed out by reference, so the test can plant a value that one click could
    // not have produced.
    p().swapCount() = 9;
    // Stopped by hand so that the running timer checked below can only be the shuffle's work; the
    // handler is then called directly to fill the panels.
    w().Timer1->stop();
    w().Timer1Timer(&w());
    ASSERT_FALSE(panelText(w(), 1).isEmpty());

    pressKey(Qt::Key_F4);
    EXPECT_TRUE(p().playing());
    EXPECT_EQ(p().swapCount(), 0);
    EXPECT_EQ(p().clickPhase(), 0);
    // Zero stands for a clock not yet started; the first click of the new game sets it.
    EXPECT_EQ(p().startTick(), 0u);
    EXPECT_TRUE(w().Timer1->isActive());
    EXPECT_TRUE(panelText(w(), 1).isEmpty());
    EXPECT_TRUE(panelText(w(), 2).isEmpty());

    // A fresh partition, scrambled, with the last block in place.
    const auto n = p().blocks().size();
    // Only the first n entries belong to this partition, so the rest of the arrangement is left
    // out. Sorted, they must be 0 to n - 1: no block is lost or used twice.
    std::vector<int32_t> entries(p().arrangement().begin(), p().arrangement().begin() + n);
    std::vector<int32_t> sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> identity(n);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    EXPECT_EQ(entries.back(), int32_t(n - 1));

    // Outlines are black, and the pixels beyond the board show the picture.
    for (const Block& b : p().blocks()) {
        // Right and Bottom lie one past the block, so its last pixel is at Right - 1, Bottom - 1.
        EXPECT_EQ(shown().pixel(b.Left, b.Top), kBlack);
        EXPECT_EQ(shown().pixel(b.Right - 1, b.Bottom - 1), kBlack);
    }
    // Fifteen cells of 10 pixels and the closing outline take up columns 0 to 150, and as many
    // rows; column 152 and row 151 are outside.
    EXPECT_EQ(shown().pixel(152, 40), picture().pixel(152, 40));
    EXPECT_EQ(shown().pixel(40, 151), picture().pixel(40, 151));
}

TEST_F(ShuffleCommand, DropsAPendingFirstPick) {
    startGame(4, 5, picture());
    clickBlock(0);
    ASSERT_EQ(p().clickPhase(), 1);
    w().mmRandomizeClick(w().mmRandomize);
    EXPECT_EQ(p().clickPhase(), 0);
    // Had the old pick survived, this click would have completed a pair, leaving phase 0 and a
    // count of 1.
    clickBlock(0);
    EXPECT_EQ(p().clickPhase(), 1); // the click began a new pair
    EXPECT_EQ(p().swapCount(), 0);
}

TEST_F(ShuffleCommand, LevelChosenDuringAGameTakesEffectAtTheNext) {
    w().mmLevel4->trigger();
    startGame(1, 9, picture());
    // One-cell blocks give 15 × 15 = 225, the most this board can hold, so any smaller count later
    // shows the new level at work.
    ASSERT_EQ(p().blocks().size(), 225u);
    // Copies, because the game's own lists are compared with them after the level has changed.
    const BlockList before = p().blocks();
    const Arrangement arrangement = p().arrangement();

    w().mmLevel0->trigger();
    EXPECT_EQ(p().blocks(), before);
    EXPECT_EQ(p().arrangement(), arrangement);

    w().mmRandomizeClick(&w());
    EXPECT_LT(p().blocks().size(), 225u);
    // The widest possible block spans the board: 15 cells of 10 pixels and one outline pixel, 151
    // in all.
    for (const Block& b : p().blocks())
        EXPECT_LE(b.width(), 15 * 10 + 1);
}

TEST_F(ShuffleCommand, WorksBeforeAnyPictureOnTheDefaultCells) {
    // The start-up dialog was cancelled: an empty picture with 5 × 5 cells.
    p().maxBlockSide() = 4;
    // The seed must be set before the shuffle, which draws the partition from this generator.
    p().random().setSeed(findSeed(
        4, [](std::size_t n) { return n > 3; }, false));
    w().mmRandomizeClick(&w());
    ASSERT_TRUE(p().playing());
    // Here the board ends at 15 × 5 + 1 = 76, so the click at 100, 100 further down misses it.
    for (const Block& b : p().blocks()) {
        EXPECT_LE(b.Right, 76);
        EXPECT_LE(b.Bottom, 76);
    }
    click(2, 2);
    EXPECT_EQ(p().firstPick(), 0);
    click(100, 100);
    EXPECT_EQ(p().secondPick(), -1);

    // Queued first, because the box is asked for within the last click of the solution.
    platform.answers = {kIdNo};
    solveByClicks();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, QStringLiteral("Memória játék"));
}

class Clicks : public GameFixture {};

TEST_F(Clicks, AreIgnoredWhileNoGameRuns) {
    // Puts up the picture without starting a game.
    usePicture(picture());
    const Bitmap before = shown();
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        click(20, 20, b);
    QTest::mouseDClick(w().Image1, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(p().startTick(), 0u);
    EXPECT_EQ(p().clickPhase(), 0);
    EXPECT_EQ(p().firstPick(), -1);
    EXPECT_TRUE(platform.sleeps.empty());
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(panelText(w(), 1).isEmpty());
}

TEST_F(Clicks, AMissStartsTheClockAndCountsAsAPick) {
    startGame(10, 3, picture());
    // A known time set before the click, so the clock's start can be checked exactly.
    platform.tick = 50000;
    click(152, 151); // beyond the board
    EXPECT_EQ(p().startTick(), 50000u);
    EXPECT_EQ(p().firstPick(), -1);
    // The phase counts picks made, while the pick itself stays -1 when no block was hit; the two
    // must not be confused.
    EXPECT_EQ(p().clickPhase(), 1);
    EXPECT_EQ(panelText(w(), 1), QStringLiteral(" Eltelt idő: 00:00"));
    EXPECT_EQ(panelText(w(), 2), QStringLiteral(" Cserék száma: 0"));
}

TEST_F(Clicks, PairsThatMoveNothingStillCount) {
    startGame(10,
              findSeed(
                  10, [](std::size_t n) { return n > 3; }, false),
              picture());
    const Arrangement start = p().arrangement();
    const Bitmap board = shown();

    struct Case {
        const char* name;
        std::pair<int, int> first, second;
    };
    const Block& b0 = p().blocks()[0];
    // The middle of the block, well away from its edges and neighbours.
    const std::pair<int, int> inBlock0{(b0.Left + b0.Right) / 2, (b0.Top + b0.Bottom) / 2};
    const Case cases[] = {
        {"miss then block", {152, 5}, inBlock0},
        {"block then miss", inBlock0, {5, 151}},
        {"miss twice", {152, 151}, {152, 150}},
        {"same block twice", inBlock0, inBlock0},
    };
    // Runs on through all the cases, as they share one game: the expected counts are 1, 2, 3 and
    // 4.
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the check below proves one pause of 100 ms per pair, even for
        // a pair that swaps nothing.
        platform.sleeps.clear();
        click(c.first.first, c.first.second);
        click(c.second.first, c.second.second);
        EXPECT_EQ(p().swapCount(), ++count);
        EXPECT_EQ(p().clickPhase(), 0);
        EXPECT_EQ(p().arrangement(), start);
        EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{100});
        EXPECT_EQ(shown(), board); // red outlines covered, nothing moved
        EXPECT_EQ(panelText(w(), 2), QString(" Cserék száma: %1").arg(count));
    }
}

TEST_F(Clicks, EveryButtonAndADoubleClickActAsOnePress) {
    startGame(4,
              findSeed(
                  4, [](std::size_t n) { return n > 6; }, false),
              picture());
    const Arrangement start = p().arrangement();

    // Two buttons at one spot make one pair on the same block, which is counted but moves nothing.
    click(5, 5, Qt::RightButton);
    EXPECT_EQ(p().clickPhase(), 1);
    click(5, 5, Qt::MiddleButton);
    EXPECT_EQ(p().clickPhase(), 0);
    EXPECT_EQ(p().swapCount(), 1);

    // A double click: one press, then the second press as a double-click event.
    QTest::mousePress(w().Image1, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w().Image1, Qt::LeftButton, {}, QPoint(5, 5));
    // The press makes the pick and the release adds nothing; otherwise the phase would be back at
    // 0.
    EXPECT_EQ(p().clickPhase(), 1);
    const Block& last = p().blocks().back();
    // One pixel in from the corner of the last block, so this second pick differs from the first
    // and the arrangement must change.
    QTest::mouseDClick(w().Image1, Qt::LeftButton, {}, QPoint(last.Left + 1, last.Top + 1));
    EXPECT_EQ(p().clickPhase(), 0);
    EXPECT_EQ(p().swapCount(), 2);
    EXPECT_EQ(p().secondPick(), int32_t(p().blocks().size() - 1));
    EXPECT_NE(p().arrangement(), start);
}

TEST_F(Clicks, ASwapShowsTheRedPicksDuringThePause) {
    startGame(4,
              findSeed(
                  4, [](std::size_t n) { return n > 6; }, false),
              picture());
    const Block a = p().blocks()[0], b = p().blocks()[2];
    bool redDuringPause = false;
    // Runs inside the pause, after the second pick is drawn and before the outlines are covered.
    // It looks at the left edge of one block and the right edge of the other, a pixel below the
    // corner.
    platform.onSleep = [&] {
        redDuringPause = shown().pixel(a.Left, a.Top + 1) == kRed &&
                         shown().pixel(b.Right - 1, b.Top + 1) == kRed;
    };
    clickBlock(0);
    // The first pick is outlined at once, without waiting for its partner.
    EXPECT_EQ(shown().pixel(a.Left, a.Top + 1), kRed);
    clickBlock(2);
    EXPECT_TRUE(redDuringPause);
    // Back to black once the pair has ended.
    EXPECT_EQ(shown().pixel(a.Left, a.Top + 1), kBlack);
}

TEST_F(Clicks, InputDuringAPauseIsHandledAfterwardsInOrder) {
    startGame(4,
              findSeed(
                  4, [](std::size_t n) { return n > 6; }, false),
              picture());
    platform.onSleep = [&] {
        platform.onSleep = nullptr;
        // Two presses at one spot form a complete pair, so handling both raises the count by
        // exactly one.
        for (int i = 0; i < 2; ++i) {
            auto* e = new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                      Qt::LeftButton, Qt::LeftButton, {});
            // Posted rather than sent: sending would run the handler inside the pause, while
            // posting leaves the event in the queue, which also takes ownership.
            QCoreApplication::postEvent(w().Image1, e);
        }
    };
    clickBlock(1);
    clickBlock(2);
    EXPECT_EQ(p().swapCount(), 1); // the queued presses wait for the pair to end
    QCoreApplication::processEvents();
    EXPECT_EQ(p().swapCount(), 2);
    // Both late presses hit block 0; neither was lost nor joined to the earlier pair.
    EXPECT_EQ(p().firstPick(), 0);
    EXPECT_EQ(p().secondPick(), 0);
}

class Win : public GameFixture {};

TEST_F(Win, NoGameStartsSolvedSoTheFirstClickNeverWins) {
    // Seeds whose plain partition is one block, or whose 55 swaps leave two
    // or more blocks in place: the game is scrambled all the same.
    const uint32_t seeds[] = {
        findSeed(
            18, [](std::size_t n) { return n == 1; }, true),
        findSeed(
            18, [](std::size_t n) { return n == 2; }, true),
        findSeed(
            18, [](std::size_t n) { return n > 2; }, true),
    };
    for (const uint32_t seed : seeds) {
        startGame(18, seed, picture());
        // A single block has only one arrangement and would be solved from the start.
        EXPECT_GE(p().blocks().size(), 2u) << seed;
        EXPECT_FALSE(p().isSolved()) << seed;
        platform.answers = {kIdNo};
        // A miss moves nothing, so a win here could only come from a board that was already whole.
        click(152, 151); // a miss, as the first click of a pair
        EXPECT_TRUE(platform.boxes.empty()) << seed;
        EXPECT_TRUE(p().playing()) << seed;
    }
}

TEST_F(Win, MessageReportsTimeAndSwapsAndStopsTheGame) {
    startGame(10,
              findSeed(
                  10, [](std::size_t n) { return n > 8; }, false),
              picture());
    bool timerOffDuringBox = false;
    Bitmap duringBox;
    QString panelDuringBox, timeDuringBox;
    // The state is noted while the box is up, because the window refreshes its panels again and
    // closes after the answer.
    platform.onMessageBox = [&] {
        timerOffDuringBox = !w().Timer1->isActive();
        duringBox = shown();
        panelDuringBox = panelText(w(), 2);
        timeDuringBox = panelText(w(), 1);
    };
    platform.answers = {kIdNo};
    const int pairs = solveByClicks();
    ASSERT_GE(pairs, 1);

    ASSERT_EQ(platform.boxes.size(), 1u);
    const auto& box = platform.boxes[0];
    EXPECT_EQ(box.caption, QStringLiteral("Memória játék"));
    EXPECT_EQ(box.flags, 0x44u);
    EXPECT_TRUE(box.ownedByWindow);
    // Adding 500 before the whole-number division rounds to the nearest second: 2600 ms gives 3100
    // / 1000 = 3.
    const int seconds = int((platform.tick - p().startTick() + 500) / 1000);
    EXPECT_TRUE(
        box.text.contains(QString("\r%1 másodperc alatt %2 próbával!\r").arg(seconds).arg(pairs)))
        << box.text.toStdString();
    EXPECT_TRUE(timerOffDuringBox);
    EXPECT_EQ(duringBox, picture()); // the whole picture, no outlines
    // The panels are refreshed before the box: bar and box tell the same.
    EXPECT_EQ(panelDuringBox, QString(" Cserék száma: %1").arg(pairs));
    // Built from the same seconds as the box's text, so the bar and the box can't disagree
    // unnoticed.
    EXPECT_EQ(timeDuringBox, QString::fromStdString(timePanelText(seconds)));
    EXPECT_FALSE(p().playing());

    // No: the window closes after one more refresh, which shows every pair.
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(panelText(w(), 2), QString(" Cserék száma: %1").arg(pairs));
}

TEST_F(Win, AMagusGameWinsWhenThePictureLooksWhole) {
    // The right half, from the line between the 8th and 9th columns of
    // cells, one flat colour: its one-cell blocks can't be told apart. The
    // pairs put the columns right from the left.
    Bitmap sky = picture();
    // Column 80 is 8 cells × 10 pixels; from there to the right edge, spare pixels included, each
    // row gets the one colour.
    for (int32_t y = 0; y < sky.height(); ++y)
        std::fill(sky.row(y) + 80, sky.row(y) + sky.width(), rgb(120, 170, 230));
    startGame(1, 77u, sky);
    platform.answers = {kIdNo};
    platform.tick += 5000;
    const int pairs = solveByClicks(true); // every cell right by eye
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_FALSE(p().playing());
    // Some of the flat blocks are still out of place by number, so the win came from how the board
    // looks and not from the order of its blocks. This depends on the chosen seed.
    EXPECT_FALSE(IsSolved(p().arrangement(), p().blocks())) << "won before looking whole";
    const int seconds = int((platform.tick - p().startTick() + 500) / 1000);
    EXPECT_TRUE(platform.boxes[0].text.contains(
        QString("\r%1 másodperc alatt %2 próbával!\r").arg(seconds).arg(pairs)))
        << platform.boxes[0].text.toStdString();
    // The whole picture is shown even though the arrangement is not in order.
    EXPECT_EQ(shown(), sky);
}

TEST_F(Win, ElapsedTimeIsRoundedToTheNearestSecond) {
    const uint32_t seed = findSeed(
        18, [](std::size_t n) { return n >= 3; }, false);
    for (const auto& [ms, seconds] : {std::pair{1499u, 1}, std::pair{1501u, 2}}) {
        SCOPED_TRACE(ms);
        // The No of the round before closed its window, so each round gets a new one. The platform
        // is shared, hence the clearing of its boxes.
        form = std::make_unique<TFormZuvendel>(platform, chooser);
        platform.boxes.clear();
        platform.answers = {kIdNo};
        startGame(18, seed, picture());
        // Each pause moves the clock's start so that, after the last pair's
        // 100 ms pause, exactly `ms` have passed when the win reads it.
        platform.onSleep = [&, ms = ms] { p().startTick() = platform.tick + 100 - ms; };
        // With the clock at 9000 when a pause begins and ms at 1499, the start becomes 7601; the
        // pause ends at 9100, so 1499 ms have passed and (1499 + 500) / 1000 = 1. For 1501 it is
        // 2001 / 1000 = 2.
        solveByClicks();
        platform.onSleep = nullptr;
        ASSERT_EQ(platform.boxes.size(), 1u);
        // The return in front pins the number to the start of its line, so 1 can't match the end
        // of 11.
        EXPECT_TRUE(platform.boxes[0].text.contains(QString("\r%1 másodperc").arg(seconds)))
            << platform.boxes[0].text.toStdString();
    }
}

TEST_F(Win, YesWithNoPictureAndACancelledDialogLeavesNoGame) {
    startGame(10,
              findSeed(
                  10, [](std::size_t n) { return n > 4; }, false),
              picture());
    // Yes asks for another game, which needs a picture; with none found, the chooser is opened and
    // gives nothing back.
    platform.answers = {kIdYes};
    solveByClicks();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(chooser.openedAt.size(), 1u); // no picture beside the program
    EXPECT_FALSE(p().playing());
    EXPECT_EQ(shown(), picture());
    // The finished game leaves its start time behind, so the click is checked against that value
    // and not against zero.
    const uint32_t start = p().startTick();
    click(5, 5);
    EXPECT_EQ(p().startTick(), start);
    EXPECT_EQ(shown(), picture());
}

class Peek : public GameFixture {};

TEST_F(Peek, DoesNothingWithoutAGame) {
    usePicture(picture());
    // The key and the menu handler are both tried; no recorded pause means that neither began a
    // peek.
    pressKey(Qt::Key_F1);
    w().mmHelpClick(&w());
    EXPECT_TRUE(platform.sleeps.empty());
}

TEST_F(Peek, ShowsTheWholePictureForASecondAndKeepsThePendingPick) {
    startGame(8,
              findSeed(
                  8, [](std::size_t n) { return n > 6; }, false),
              picture());
    // Taken before the first pick, so it holds no red outline.
    const Bitmap board = shown();
    // A recognisable start time: the second spent peeking must not move it.
    platform.tick = 7000;
    clickBlock(1);
    const Arrangement arrangement = p().arrangement();

    Bitmap duringPeek;
    platform.onSleep = [&] { duringPeek = shown(); };
    // Emptied so that the single pause of 1000 ms is known to be the peek's.
    platform.sleeps.clear();
    w().mmHelp->trigger();
    EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{1000});
    EXPECT_EQ(duringPeek, picture());
    EXPECT_EQ(shown(), board); // red pick gone, every block back in place
    EXPECT_EQ(p().clickPhase(), 1);
    EXPECT_EQ(p().firstPick(), 1);
    EXPECT_EQ(p().startTick(), 7000u);
    EXPECT_EQ(p().swapCount(), 0);
    EXPECT_EQ(p().arrangement(), arrangement);

    // Completes the pair begun before the peek: place 1 must now hold what the saved copy has at
    // place 2.
    clickBlock(2);
    EXPECT_EQ(p().swapCount(), 1);
    EXPECT_EQ(p().arrangement()[1], arrangement[2]);
}

class StatusPanels : public GameFixture {};

TEST_F(StatusPanels, FollowTheClockOnceTheFirstClickStartedIt) {
    startGame(10, 4, picture());
    // A timer tick before the first click must leave both panels empty.
    w().Timer1Timer(w().Timer1);
    EXPECT_TRUE(panelText(w(), 1).isEmpty());
    EXPECT_TRUE(panelText(w(), 2).isEmpty());

    platform.tick = 0xFFFFF000u; // the tick counter wraps during this game
    click(152, 151);
    // The start is 4096 ms short of the wrap, so the counter now reads 3,720,904, less than where
    // it began. Unsigned subtraction still gives 3,725,000 ms, which is 3725 seconds: 1 hour, 2
    // minutes and 5 seconds.
    platform.tick += 3725u * 1000u;
    w().Timer1Timer(w().Timer1);
    EXPECT_EQ(panelText(w(), 1), QStringLiteral(" Eltelt idő: 1:02:05"));
    EXPECT_EQ(panelText(w(), 2), QStringLiteral(" Cserék száma: 0"));
}

TEST_F(StatusPanels, BrandLabelIsEmbossedInTheFirstPanelOnly) {
    w().Bar->resize(498, 19);
    const QImage bar = w().Bar->grab().toImage();
    const QRect first = w().Bar->panelRect(0);
    int white = 0, black = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x) {
            // The mask drops the alpha byte, so only the colour is compared.
            const QRgb c = bar.pixel(x, y) & 0xFFFFFF;
            // A few columns past the panel's right edge are let through as well, at any height.
            const bool inside = first.contains(x, y) || x < first.right() + 4;
            // White may occur elsewhere on the bar and is merely not counted there; black outside
            // the panel fails the test.
            if (c == 0xFFFFFF)
                white += inside;
            if (c == 0x000000) {
                black += inside;
                EXPECT_TRUE(inside) << x << "," << y;
            }
        }
    // An embossed label needs both a light and a dark part. Low thresholds are used because the
    // exact number of pixels depends on the font.
    EXPECT_GT(white, 10);
    EXPECT_GT(black, 10);

    // Asked to paint another panel, the handler draws nothing.
    QImage canvasImage(100, 19, QImage::Format_RGB32);
    canvasImage.fill(Qt::gray);
    // The copy keeps the plain grey, since painting on the other image gives that one its own
    // pixels.
    const QImage untouched = canvasImage;
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&canvasImage);
        PanelCanvas canvas(painter, w().Bar->font());
        w().BarDrawPanel(w().Bar, &w().Bar->panel(1), QRect(0, 2, 98, 17), canvas);
    }
    EXPECT_EQ(canvasImage, untouched);
}
