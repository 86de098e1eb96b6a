// SPDX-License-Identifier: GPL-3.0-or-later
// The picture on screens it doesn't fit 1:1: a photo larger than the
// screen's available area is shown whole, reduced, and stays playable by
// mouse and keyboard; a tiny picture grows by a whole factor until the menu
// and the status panels show whole; an empty picture keeps the window.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "play/StatusTexts.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QFontMetrics>
#include <QMenuBar>
#include <QMouseEvent>
#include <cmath>

using namespace zuv;
using namespace zuv::test;

namespace {

// Smooth in both directions, so an area average at any point is close to
// the picture's colour there.
Bitmap gradient(int32_t w, int32_t h) {
    Bitmap b = Bitmap::uninitialised(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, rgb(uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), 128));
    return b;
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QImage shownOnScreen(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class View : public GameFixture {
protected:
    void SetUp() override {
        platform.programPath = dir.folder() + "zuvendel";
        GameFixture::SetUp();
    }
    std::string write(const std::string& name, const Bitmap& picture) {
        return dir.write(name, bmp24(picture));
    }
    // The view pixel that shows picture pixel p's centre (s < 1).
    static int centreOf(int p, int pictureSize, int viewSize) {
        return int((2 * int64_t(p) + 1) * viewSize / (2 * int64_t(pictureSize)));
    }

    TempDir dir;
};

// A 1920 × 1080 screen with a 48-pixel panel along its top.
constexpr QRect kAvailable(0, 48, 1920, 1032);

TEST_F(View, ABigPhotoIsShownWholeInsideTheAvailableArea) {
    platform.available = kAvailable;
    showAndActivate(); // with the frame Qt reports for a shown window
    const Bitmap picture = gradient(6000, 4000);
    QImage duringWait;
    platform.onSleep = [&] {
        if (duringWait.isNull())
            duringWait = shownOnScreen(*w().Image1);
    };
    p().loadPicture(write("big.bmp", picture));
    platform.onSleep = nullptr;

    // The window, its frame and title bar included, inside the area.
    const QRect outer = w().frameGeometry();
    EXPECT_TRUE(kAvailable.contains(outer))
        << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
    EXPECT_EQ(outer.height(), kAvailable.height()); // the picture's height limits it
    EXPECT_LE(std::abs((outer.left() - kAvailable.left()) - (kAvailable.right() - outer.right())),
              1);

    // The whole picture, aspect kept, in the client area above the bar.
    const QSize view = w().Image1->viewSize();
    EXPECT_EQ(view.width(), 6000 * view.height() / 4000);
    EXPECT_EQ(w().Image1->size(), view);
    EXPECT_EQ(w().centralWidget()->height() - w().Bar->height(), view.height());
    EXPECT_GE(w().centralWidget()->width(), view.width());
    // The game itself plays on the picture's own pixels.
    EXPECT_EQ(p().source().width(), 6000);
    EXPECT_EQ(QSize(p().cellWidth(), p().cellHeight()), QSize(400, 266));

    // During the first second: every part of the picture, reduced.
    ASSERT_EQ(duringWait.size(), view);
    for (const QPoint at : {QPoint(0, 0), QPoint(view.width() - 1, view.height() - 1),
                            QPoint(view.width() / 3, view.height() / 2), QPoint(17, 400)}) {
        const int x = int((at.x() + 0.5) * 6000 / view.width());
        const int y = int((at.y() + 0.5) * 4000 / view.height());
        EXPECT_LE(channelDistance(duringWait.pixel(at), picture.pixel(x, y)), 2)
            << at.x() << "," << at.y();
    }
}

TEST_F(View, EveryBlockOfAReducedPictureTakesClicksAndTheGameIsWon) {
    platform.available = kAvailable;
    p().loadPicture(write("big.bmp", gradient(6000, 4000)));
    ASSERT_LT(w().Image1->viewSize().width(), 6000);

    // A press at the view position of each block's centre reaches the game
    // inside that block.
    std::vector<QPoint> reported;
    const auto game = w().Image1->onMouseDown;
    w().Image1->onMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        reported.push_back(QPoint(x, y));
    };
    const BlockList& blocks = p().blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        reported.clear();
        const QPoint at = viewPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
        click(at.x(), at.y());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(BlockIndexAt(blocks, reported[0].x(), reported[0].y()), int32_t(i));
    }
    // Presses beyond the view's edges are no presses.
    reported.clear();
    const QSize view = w().Image1->viewSize();
    click(view.width() + 5, -3);
    click(-1, view.height() / 2);
    EXPECT_TRUE(reported.empty());
    w().Image1->onMouseDown = game;

    // A whole game, by clicks alone.
    platform.answers = {kIdNo};
    EXPECT_GT(solveByClicks(), 0);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(p().isSolved());
}

TEST_F(View, OutlinesPicksAndTheFocusFrameShowCrispWhenReduced) {
    platform.available = kAvailable;
    p().maxBlockSide() = 4;
    p().loadPicture(write("big.bmp", gradient(6000, 4000)));
    const QSize view = w().Image1->viewSize();
    const auto vx = [&](int x) { return centreOf(x, 6000, view.width()); };
    const auto vy = [&](int y) { return centreOf(y, 4000, view.height()); };
    const Block b = p().blocks().at(5);
    const int midX = vx((b.Left + b.Right) / 2), midY = vy((b.Top + b.Bottom) / 2);

    // One device pixel of black on each outline, the picture beside it.
    QImage screen = shownOnScreen(*w().Image1);
    for (const QPoint at : {QPoint(vx(b.Left), midY), QPoint(vx(b.Right - 1), midY),
                            QPoint(midX, vy(b.Top)), QPoint(midX, vy(b.Bottom - 1))})
        EXPECT_EQ(screen.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
    EXPECT_NE(screen.pixel(vx(b.Left) + 1, midY), qRgb(0, 0, 0));
    EXPECT_NE(screen.pixel(vx(b.Left) - 1, midY), qRgb(0, 0, 0));

    // The first pick's outline turns red on screen.
    clickBlock(5);
    screen = shownOnScreen(*w().Image1);
    EXPECT_EQ(screen.pixel(vx(b.Left), midY), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(midX, vy(b.Bottom - 1)), qRgb(255, 0, 0));

    // The keyboard's frame: a white and a black ring just inside the outline.
    p().clickPhase() = 0;
    p().keyCursor().show();
    w().Image1->setFocusFrame(rectOf(b));
    screen = shownOnScreen(*w().Image1);
    EXPECT_EQ(screen.pixel(vx(b.Left) + 1, midY), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(vx(b.Left) + 2, midY), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(vx(b.Right - 1) - 1, midY), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(midX, vy(b.Top) + 2), qRgb(0, 0, 0));
}

TEST_F(View, PairsUpdateTheReducedCopyAsAWholeRedrawWould) {
    platform.available = kAvailable;
    p().loadPicture(write("big.bmp", gradient(3000, 2000)));
    ASSERT_LT(w().Image1->viewSize().width(), 3000);
    (void)shownOnScreen(*w().Image1); // the reduced copy catches up
    for (int pair = 0; pair < 4; ++pair) {
        const auto repair = nextRepair();
        ASSERT_TRUE(repair);
        clickBlock(repair->first);
        if (pair < 3) // the last pair stops at its red first pick
            clickBlock(repair->second);
        const QImage updated = shownOnScreen(*w().Image1);
        // The same view worked out anew from the whole canvas.
        w().Image1->setView(w().Image1->viewSize());
        EXPECT_EQ(updated, shownOnScreen(*w().Image1)) << pair;
    }
}

TEST_F(View, MaximisingRefitsTheReducedViewAndRestoringGivesTheLoadsBack) {
    // Less than the screen that Qt maximises the window to, so the view grows.
    platform.available = QRect(0, 24, 640, 456);
    showAndActivate();
    p().loadPicture(write("big.bmp", gradient(3000, 2000)));
    const QSize view = w().Image1->viewSize();
    const QRect control = w().Image1->geometry();
    w().showMaximized();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w().Image1->viewSize().height() > view.height(); }, 2000));
    // The largest reduction the maximised room holds, aspect kept.
    const QWidget* client = w().centralWidget();
    const QSize room(client->width(), client->height() - w().Bar->height());
    const double s = std::min(room.width() / 3000.0, room.height() / 2000.0);
    EXPECT_EQ(w().Image1->viewSize(), QSize(int(3000 * s), int(2000 * s)));
    EXPECT_EQ(w().Image1->geometry(), QRect(QPoint(0, 0), room));
    w().showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w().Image1->viewSize() == view; }, 2000));
    EXPECT_EQ(w().Image1->viewSize(), view);
    EXPECT_EQ(w().Image1->geometry(), control);
}

TEST_F(View, ATinyPictureGrowsByAWholeFactorUntilTheMenuAndPanelsShowWhole) {
    p().loadPicture(write("tiny.bmp", distinctPicture(50, 40)));
    const QSize view = w().Image1->viewSize();
    const int k = view.width() / 50;
    EXPECT_EQ(view, QSize(50 * k, 40 * k));
    EXPECT_GE(k, 2);

    // Every panel whole: the brand label's and the widest swap count's text
    // fit, and the menu bar needs no second row.
    w().show();
    QCoreApplication::processEvents();
    StatusBar* bar = w().Bar;
    const QFontMetrics metrics(bar->font());
    const QString swaps = QString::fromStdString(swapPanelText(9999));
    EXPECT_GE(bar->panelRect(2).width() - 4, metrics.horizontalAdvance(swaps));
    EXPECT_EQ(bar->panelRect(0).width(), 60 - 2);
    EXPECT_EQ(bar->width(), w().centralWidget()->width());
    EXPECT_GE(w().centralWidget()->width(), w().MainMenu1->sizeHint().width());
    EXPECT_EQ(w().MainMenu1->height(), w().MainMenu1->sizeHint().height());
    // …and by the least whole factor that does it.
    const int panels = 160 + metrics.horizontalAdvance(swaps) + 4;
    EXPECT_GE(view.width(), panels);
    EXPECT_LT(50 * (k - 1), panels);
    EXPECT_EQ(w().centralWidget()->width(), view.width());

    // Each picture pixel a k × k square, and presses land on picture pixels.
    const QImage screen = shownOnScreen(*w().Image1);
    for (const QPoint at : {QPoint(0, 0), QPoint(49, 39), QPoint(17, 23)})
        for (const QPoint in : {QPoint(0, 0), QPoint(k - 1, k - 1)})
            EXPECT_EQ(screen.pixel(at * k + in), shown().pixel(at.x(), at.y()) | 0xFF000000u);
    std::vector<QPoint> reported;
    w().Image1->onMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        reported.push_back(QPoint(x, y));
    };
    click(17 * k + k - 1, 23 * k);
    EXPECT_EQ(reported, std::vector<QPoint>{QPoint(17, 23)});
}

TEST_F(View, AShortPictureGrowsUntilItsCellsArePlayable) {
    // Cells 2 pixels high: twice as large, they are 4 device pixels.
    p().loadPicture(write("short.bmp", distinctPicture(300, 30)));
    EXPECT_EQ(w().Image1->viewSize(), QSize(600, 60));
    // Only as far as the screen allows: 6 times would be wider than it.
    p().loadPicture(write("flat.bmp", distinctPicture(600, 10)));
    EXPECT_EQ(w().Image1->viewSize(), QSize(1800, 30));
}

TEST_F(View, AnEmptyPictureKeepsTheWindowAndTheNextOneFitsIt) {
    w().show();
    QCoreApplication::processEvents();
    const std::string picture = write("p.bmp", distinctPicture(300, 200));
    const std::string empty = dir.write("empty.bmp", std::vector<uint8_t>{});

    p().loadPicture(picture);
    const QRect first = w().frameGeometry();
    EXPECT_EQ(w().centralWidget()->size(), QSize(300, 200 + 19));

    // The empty picture: the menu bar and the status bar, at their width.
    p().loadPicture(empty);
    EXPECT_TRUE(p().source().empty());
    QWidget* client = w().centralWidget();
    EXPECT_EQ(client->height(), 19);
    EXPECT_GE(client->width(), w().MainMenu1->sizeHint().width());
    EXPECT_GE(w().Bar->panelRect(2).width() - 4,
              QFontMetrics(w().Bar->font())
                  .horizontalAdvance(QString::fromStdString(swapPanelText(9999))));
    EXPECT_EQ(w().MainMenu1->height(), w().MainMenu1->sizeHint().height());
    EXPECT_GT(w().frameGeometry().height(), 19 + w().MainMenu1->height() - 1);
    EXPECT_TRUE(w().isVisible());

    // The next picture fits the window exactly as the first time.
    p().loadPicture(picture);
    EXPECT_EQ(w().frameGeometry(), first);
    EXPECT_EQ(w().centralWidget()->size(), QSize(300, 200 + 19));
}

} // namespace
