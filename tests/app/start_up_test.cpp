// SPDX-License-Identifier: GPL-3.0-or-later
// The start: the first picture read and fitted before the window shows, its
// look without waiting for the focus, the click that only activates the
// window, and input made while the board can't be seen.
#include "GameFixture.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>
#include <functional>

using namespace zuv;
using namespace zuv::test;

namespace {

// What the window looked like when it was first shown.
struct FirstShow {
    bool seen = false;
    int32_t pictureWidth = 0;
    QSize control;
    QRect geometry;
};

class Watcher : public QObject {
public:
    std::function<void()> onShow;
    std::function<void()> onExpose; // each exposure of a window's handle

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && onShow)
            std::exchange(onShow, nullptr)();
        if (e->type() == QEvent::Expose && onExpose)
            onExpose();
        return false;
    }
};

class StartUp : public GameFixture {
protected:
    void SetUp() override {
        platform.programPath = dir.folder() + "zuvendel";
        GameFixture::SetUp();
    }
    // A press and a release on the picture, queued as the window system
    // queues them while the game pauses.
    void queueClick(QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                w().Image1,
                new QMouseEvent(type, at, w().Image1->mapToGlobal(at), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                {}));
    }
    // F1 as Qt hands it to the peek's menu item, and an arrow key for the
    // picture, queued.
    void queuePeekKey() {
        QCoreApplication::postEvent(w().mmHelp,
                                    new QShortcutEvent(w().mmHelp->shortcut(), 0, false));
    }
    void queueArrowKey() {
        QCoreApplication::postEvent(w().Image1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, {}));
    }
    QPoint blockCentre(int32_t i) {
        const Block& b = p().blocks().at(std::size_t(i));
        return viewPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    }

    TempDir dir;
};

} // namespace

TEST_F(StartUp, TheFirstPictureIsFittedBeforeTheWindowShowsAndLooksWithoutTheFocus) {
    const Bitmap picture = distinctPicture(600, 400);
    dir.write("start.bmp", bmp24(picture));
    // A window manager's frame, known before the window is mapped.
    platform.frame = QMargins(4, 24, 4, 4);
    platform.shownFrame = platform.frame;
    FirstShow atShow;
    Watcher watcher;
    watcher.onShow = [&] {
        atShow = {true, p().source().width(), w().Image1->size(), w().geometry()};
    };
    w().installEventFilter(&watcher);
    bool exposedAtTheLook = false;
    platform.onSleep = [&] {
        exposedAtTheLook = w().windowHandle() && w().windowHandle()->isExposed();
        EXPECT_EQ(shown(), picture) << "the look shows the whole picture";
    };

    startUp(); // nothing here activates the window but the offscreen platform
    ASSERT_TRUE(atShow.seen);
    EXPECT_EQ(atShow.pictureWidth, 600);
    EXPECT_EQ(atShow.control, QSize(600, 400));
    // Centred with its frame: the frame's top-left at the centred place.
    const QSize outer = atShow.geometry.size() + QSize(8, 28);
    EXPECT_EQ(atShow.geometry.topLeft() - QPoint(4, 24),
              QPoint((1920 - outer.width()) / 2, (1080 - outer.height()) / 2));
    EXPECT_EQ(w().geometry(), atShow.geometry) << "the window kept its first size and place";

    EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{1000});
    EXPECT_TRUE(exposedAtTheLook);
    EXPECT_TRUE(platform.sizeWaits.empty()) << "the size was the window's before it showed";
    EXPECT_TRUE(p().playing());
    EXPECT_TRUE(chooser.openedAt.empty());

    // The activation that follows loads nothing.
    QApplication::setActiveWindow(&w());
    QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w(), &deactivate);
    QCoreApplication::sendEvent(&w(), &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(platform.sleeps.size(), 1u);
    EXPECT_TRUE(chooser.openedAt.empty());
}

// Where the frame shows only with the window (Qt's own under Wayland), the
// window is fitted with it before its first exposure: the whole window on
// the screen, and never a frame of the frameless fit.
TEST_F(StartUp, AFrameKnownOnlyOnceShownIsInTheFitBeforeTheWindowIsSeen) {
    platform.screen = QSize(1280, 1024);
    dir.write("tall.bmp", bmp24(distinctPicture(300, 2000)));
    platform.frame = QMargins();
    platform.shownFrame = QMargins(4, 30, 4, 4);
    const QSize frame(8, 34);
    std::vector<QSize> outerAtExposures;
    Watcher exposures;
    exposures.onExpose = [&] { outerAtExposures.push_back(w().size() + frame); };
    w().winId();
    w().windowHandle()->installEventFilter(&exposures);
    QSize outerAtTheLook;
    platform.onSleep = [&] { outerAtTheLook = w().size() + frame; };
    startUp();
    ASSERT_TRUE(p().game().FPlaying);
    ASSERT_FALSE(outerAtExposures.empty());
    EXPECT_EQ(outerAtExposures.front().height(), 1024) << "first seen at the frameless fit";
    EXPECT_EQ(outerAtTheLook.height(), 1024);
    EXPECT_EQ(w().size() + frame, outerAtTheLook) << "the window changed size after the look";
    EXPECT_LE(w().Image1->viewSize().height(), 1024 - 34 - 19 - w().menuBar()->height());
    EXPECT_TRUE(platform.sizeWaits.empty()) << "the refit before the first paint needs no wait";
}

TEST_F(StartUp, WithNoPictureTheWindowShowsAndOpensTheDialogOverIt) {
    bool shownAtTheDialog = false;
    struct Asking : FakeChooser {
        std::function<void()> onChoose;
        std::optional<std::string> choose(QWidget* o, const std::string& f) override {
            onChoose();
            return FakeChooser::choose(o, f);
        }
    } asking;
    asking.onChoose = [&] { shownAtTheDialog = w().isVisible(); };
    form = std::make_unique<TFormZuvendel>(platform, asking);
    startUp();
    ASSERT_EQ(asking.openedAt.size(), 1u);
    EXPECT_EQ(asking.openedAt[0], dir.folder());
    EXPECT_TRUE(shownAtTheDialog);
    EXPECT_FALSE(p().playing());
    EXPECT_TRUE(platform.sleeps.empty());
}

TEST_F(StartUp, AFirstPictureThatFailsIsReportedOverTheShownWindow) {
    dir.write("broken.bmp", std::string("not a bitmap"));
    bool shownAtTheReport = false;
    platform.onMessageBox = [&] { shownAtTheReport = w().isVisible(); };
    startUp();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.startsWith(QStringLiteral("Bitmap image is not valid")));
    EXPECT_TRUE(shownAtTheReport);
    EXPECT_TRUE(p().source().empty());
    EXPECT_TRUE(chooser.openedAt.empty());
}

TEST_F(StartUp, TheClickThatActivatesTheWindowIsNoPress) {
    dir.write("start.bmp", bmp24(distinctPicture(300, 300)));
    startUp();
    ASSERT_TRUE(p().playing());
    // The offscreen platform made it active when it showed: away and back.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&w());
    QCoreApplication::processEvents();
    clickBlock(0); // delivered with the activation
    EXPECT_EQ(p().clickPhase(), 0);
    EXPECT_EQ(p().startTick(), 0u) << "the clock did not start";
    platform.tick += 300;
    clickBlock(0);
    EXPECT_EQ(p().clickPhase(), 1);
    EXPECT_NE(p().startTick(), 0u);
}

// Clicks and keys queued during a pause: dropped when the board could not be
// seen, played when it could.
TEST_F(StartUp, InputMadeDuringALookOrAPeekIsDroppedAndDuringAPairKept) {
    dir.write("start.bmp", bmp24(distinctPicture(300, 300)));
    showAndActivate();
    ASSERT_TRUE(p().playing());

    struct Case {
        const char* name;
        std::function<void()> pause; // starts what pauses
        uint32_t pauseMs;
        bool kept;
    };
    const Case cases[] = {
        {"the look after F2", [&] { QTest::keyClick(&w(), Qt::Key_F2); }, 1000, false},
        {"the peek", [&] { QTest::keyClick(&w(), Qt::Key_F1); }, 1000, false},
        {"a pair", [&] { clickBlock(0), clickBlock(1); }, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w().mmRandomizeClick(&w());
        platform.sleeps.clear();
        const int32_t swaps = p().swapCount();
        const QPoint at[] = {blockCentre(2), blockCentre(3)};
        bool queued = false;
        platform.onSleep = [&] {
            if (std::exchange(queued, true))
                return;
            // A pair, an arrow key and a second F1.
            queueClick(at[0]);
            queueClick(at[1]);
            queueArrowKey();
            queuePeekKey();
        };
        c.pause();
        platform.onSleep = nullptr;
        QCoreApplication::processEvents();
        ASSERT_TRUE(queued);
        if (c.kept) {
            // The pair made meanwhile, the arrow's frame, then the peek.
            EXPECT_EQ(platform.sleeps, (std::vector<uint32_t>{100, 100, 1000}));
            EXPECT_EQ(p().swapCount(), swaps + 2);
        } else {
            EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{c.pauseMs});
            EXPECT_EQ(p().swapCount(), swaps);
        }
        EXPECT_EQ(p().keyCursor().visible(), c.kept);
        EXPECT_EQ(p().clickPhase(), 0);
        EXPECT_TRUE(p().playing());
        p().keyCursor().hide();
    }
}
