// SPDX-License-Identifier: GPL-3.0-or-later
// The game on a desktop unlike its layout (see main.cpp): at a device pixel
// ratio of 2 the picture is drawn pixel for pixel and clicks still land on
// picture pixels, while the menu and status bar scale with the screen; on a
// German system every text stays Hungarian.
#include "GameFixture.h"
#include "app/OpenPictureDialog.h"
#include "app/QtPlatform.h"
#include "app/StatusBar.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace zuv;
using namespace zuv::test;

namespace {

QImage deviceImage(const Bitmap& b) {
    return QImage(reinterpret_cast<const uchar*>(b.data()), b.width(), b.height(),
                  qsizetype(b.bytesPerLine()), QImage::Format_RGB32)
        .copy();
}

// Each pixel as a k × k square.
QImage enlarged(const QImage& image, int k) {
    QImage out(image.size() * k, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, image.pixel(x / k, y / k));
    return out;
}

// What the window shows, in device pixels.
QImage screenOf(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class Desktop : public GameFixture {};

} // namespace

TEST_F(Desktop, RunsAtTwiceThePixelDensityOnAGermanSystem) {
    // What every other test here stands on.
    ASSERT_EQ(w().devicePixelRatioF(), 2.0);
    ASSERT_EQ(QLocale::system().language(), QLocale::German);
}

TEST_F(Desktop, PictureIsDrawnPixelForPixel) {
    // Even and odd sizes: an odd one leaves a device column and row spare.
    for (const QSize size : {QSize(300, 200), QSize(301, 201)}) {
        const Bitmap picture = distinctPicture(size.width(), size.height());
        usePicture(picture);
        EXPECT_EQ(w().Image1->size(), QSize((size.width() + 1) / 2, (size.height() + 1) / 2));
        w().show();
        const QImage screen = screenOf(w());
        const QPoint at = w().Image1->mapTo(&w(), QPoint(0, 0)) * 2;
        EXPECT_EQ(screen.copy(QRect(at, size)), deviceImage(picture)) << size.width();
    }
}

TEST_F(Desktop, ClicksLandOnPicturePixels) {
    startGame(1, 5, distinctPicture(300, 300)); // one block per 20 × 20 cell
    std::vector<QPoint> reported;
    const auto game = w().Image1->onMouseDown;
    w().Image1->onMouseDown = [&](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        reported.push_back(QPoint(x, y));
        game(b, m, x, y);
    };
    // Logical positions, whole and between device pixels.
    for (const QPointF logical : {QPointF(15, 5), QPointF(10.5, 20.5), QPointF(149.75, 0)}) {
        QMouseEvent press(QEvent::MouseButtonPress, logical, w().Image1->mapToGlobal(logical),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w().Image1, &press);
    }
    EXPECT_EQ(reported, (std::vector<QPoint>{{30, 10}, {21, 41}, {299, 0}}));
    // A pair, then the first pick of the next: each at its picture pixel.
    EXPECT_EQ(p().swapCount(), 1);
    EXPECT_EQ(p().secondPick(), BlockIndexAt(p().blocks(), 21, 41));
    EXPECT_EQ(p().firstPick(), BlockIndexAt(p().blocks(), 299, 0));
    EXPECT_NE(p().firstPick(), p().secondPick());
}

TEST_F(Desktop, WindowFitsTheViewInDevicePixels) {
    TempDir dir;
    platform.programPath = dir.folder() + "zuvendel";
    platform.screen = QSize(3840, 2160); // device pixels
    const struct {
        QSize picture;
        QSize view;     // device pixels: twice the picture where it fits so
        QSize image;    // the picture control, logical
        QSize cells;    // cell size: from the picture alone
        bool fullWidth; // the window takes the screen's width
    } cases[] = {
        {{800, 600}, {1600, 1200}, {800, 600}, {53, 40}, false},
        {{801, 601}, {1602, 1202}, {801, 601}, {53, 40}, false},
        // Wider than the screen even pixel for pixel: reduced to its width.
        {{5000, 600}, {3840, 460}, {1920, 230}, {333, 40}, true},
    };
    for (const auto& c : cases) {
        const std::string file =
            dir.write("p.bmp", bmp24(distinctPicture(c.picture.width(), c.picture.height())));
        p().loadPicture(file);
        EXPECT_EQ(w().Image1->viewSize(), c.view);
        EXPECT_EQ(w().Image1->size(), c.image);
        EXPECT_EQ(QSize(p().cellWidth(), p().cellHeight()), c.cells);
        const QRect outer = w().frameGeometry();
        const int chrome = outer.width() - w().centralWidget()->width(); // logical
        if (c.fullWidth) {
            EXPECT_EQ(outer.width(), 1920);
            EXPECT_EQ(outer.x(), 0);
        } else {
            // Client area above the bar: the view's device pixels, halved
            // and rounded up.
            EXPECT_EQ(w().centralWidget()->width(), c.image.width());
            EXPECT_EQ(w().centralWidget()->height() - w().Bar->height(), c.image.height());
            const int deviceWidth = c.view.width() + 2 * chrome;
            EXPECT_EQ(outer.x(), (3840 - deviceWidth) / 2 / 2);
        }
    }
}

TEST_F(Desktop, MenuStatusBarAndLabelScaleWithTheScreen) {
    startGame(10, 1, distinctPicture(300, 300));
    w().show();
    const QImage screen = screenOf(w());
    const QRect bar(w().Bar->mapTo(&w(), QPoint(0, 0)) * 2, w().Bar->size() * 2);
    EXPECT_EQ(w().Bar->height(), 19);
    EXPECT_EQ(bar.height(), 38);

    // The brand label's ink: the black text and its white emboss, in the
    // owner-drawn panel. At scale 1 a 10-point label is some 10 pixels tall.
    int top = bar.bottom(), bottom = bar.top(), left = bar.right(), right = bar.left();
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x < bar.left() + 120; ++x) {
            const QRgb c = screen.pixel(x, y);
            if (c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
    EXPECT_GE(bottom - top + 1, 18) << "label not scaled";
    EXPECT_GE(right - left + 1, 2 * 40);

    // The menu bar's "Fájl" is drawn at the screen's density too: at
    // scale 1 its ink is some 12 pixels tall.
    const QRect menu(w().MainMenu1->mapTo(&w(), QPoint(0, 0)) * 2, w().MainMenu1->size() * 2);
    int inkTop = menu.bottom(), inkBottom = menu.top();
    for (int y = menu.top(); y <= menu.bottom(); ++y)
        for (int x = menu.left(); x < menu.left() + 100; ++x)
            if (qGray(screen.pixel(x, y)) < 100)
                inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
    EXPECT_GE(inkBottom - inkTop + 1, 18) << "menu not scaled";
}

TEST_F(Desktop, FocusFrameIsOneLogicalPixelPerRing) {
    startGame(10, 1, distinctPicture(300, 300));
    w().show();
    QTest::keyClick(w().Image1, Qt::Key_Right);
    ASSERT_TRUE(w().Image1->focusFrame());
    const Rect f = *w().Image1->focusFrame();
    const QImage screen = screenOf(*w().Image1);
    const int y = f.top + 6;
    EXPECT_EQ(screen.pixel(f.left + 1, y), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(f.left + 2, y), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(f.left + 3, y), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(f.left + 4, y), qRgb(0, 0, 0));
    EXPECT_EQ(deviceImage(shown()).pixel(f.left + 5, y), screen.pixel(f.left + 5, y));
}

TEST_F(Desktop, QtsOwnTextsAreHungarian) {
    // The open dialog, as the player sees it.
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen << dialog->windowTitle();
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            seen << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
        for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
            seen << b->text();
        dialog->reject();
    });
    OpenPictureDialog chooser;
    EXPECT_FALSE(chooser.choose(&w(), ZUV_TEST_TMP));
    EXPECT_EQ(seen, (QStringList{"Megnyitás", "Keresés itt:", "Fájl &neve:", "Fájlok típusa:",
                                 "&Megnyitás", "Mégse"}));

    // The message boxes: the win question and the error report.
    QStringList buttons;
    QtPlatform real;
    for (unsigned flags :
         {unsigned(kMbYesNo | kMbIconInformation), unsigned(kMbOk | kMbIconError)}) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->buttons().back()->click(); // the win box takes no Escape
        });
        real.messageBox(&w(), QStringLiteral("szöveg"), QStringLiteral("Zuvendel"), flags);
    }
    EXPECT_EQ(buttons, (QStringList{"&Igen", "&Nem", "OK"}));

    // Numbers and dates in the dialogs follow Hungarian custom.
    EXPECT_EQ(QLocale().language(), QLocale::Hungarian);
}

TEST_F(Desktop, WindowFontIsArialOrAFaceOfTheSameMetrics) {
    const QFontInfo info(w().font());
    EXPECT_TRUE(QStringList({"Arial", "Liberation Sans", "Arimo"}).contains(info.family()))
        << info.family().toStdString();
    EXPECT_EQ(info.pixelSize(), 12);
    EXPECT_FALSE(info.bold());
    EXPECT_FALSE(info.italic());
}

TEST_F(Desktop, MenusStatusBarAndDialogsShareTheWindowsTypeface) {
    // Drop-down menus and dialogs are windows of their own, which take
    // nothing from the main window's font: only the application's reaches them.
    w().show();
    const QString face = QFontInfo(w().font()).family();
    QMessageBox box;
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    const std::pair<const char*, QWidget*> parts[] = {
        {"menu bar", w().MainMenu1}, {"drop-down menu", w().mmFile}, {"status bar", w().Bar},
        {"message box", &box},       {"file dialog", &files},
    };
    for (const auto& [name, part] : parts) {
        const QFontInfo info(part->font());
        EXPECT_EQ(info.family().toStdString(), face.toStdString()) << name;
        EXPECT_EQ(info.pixelSize(), 12) << name;
    }
}

TEST_F(Desktop, MovingToAScreenOfAnotherPixelRatioKeepsThePicturesPhysicalSize) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 4.0);
    TempDir dir;
    platform.programPath = dir.folder() + "zuvendel";
    // The start-up load takes the only picture of the program's folder.
    dir.write("p.bmp", bmp24(distinctPicture(301, 201)));
    showAndActivate();
    ASSERT_EQ(p().source().width(), 301);
    const BlockList blocks = p().blocks();
    const Bitmap shownBefore = shown();

    // Each picture pixel takes as many whole device pixels as the screen's
    // ratio: the same logical size on both screens.
    const struct {
        int screen;
        QSize image; // the picture control, logical
        int scale;   // device pixels per picture pixel
    } moves[] = {{1, {301, 201}, 4}, {0, {301, 201}, 2}};
    for (const auto& m : moves) {
        const QPoint corner = screens[m.screen]->geometry().topLeft() + QPoint(10, 10);
        // As the player drags it there (the offscreen platform takes the
        // window to another screen only when asked for that screen first).
        w().windowHandle()->setScreen(screens[m.screen]);
        QCoreApplication::processEvents();
        w().move(corner);
        QCoreApplication::processEvents();
        ASSERT_EQ(w().screen(), screens[m.screen]);
        EXPECT_EQ(w().Image1->size(), m.image);
        EXPECT_EQ(w().centralWidget()->width(), m.image.width());
        EXPECT_EQ(w().centralWidget()->height() - w().Bar->height(), m.image.height());
        EXPECT_EQ(w().frameGeometry().topLeft(), corner) << "the window stays where it is";
        const qreal ratio = screens[m.screen]->devicePixelRatio();
        const QImage screen = screenOf(w());
        const QPoint at = w().Image1->mapTo(&w(), QPoint(0, 0)) * ratio;
        EXPECT_EQ(screen.copy(QRect(at, QSize(301, 201) * m.scale)),
                  enlarged(deviceImage(shown()), m.scale))
            << m.screen;
    }
    // The game itself never noticed.
    EXPECT_EQ(p().blocks(), blocks);
    EXPECT_EQ(shown(), shownBefore);
    EXPECT_EQ(QSize(p().cellWidth(), p().cellHeight()), QSize(20, 13));
}

TEST_F(Desktop, AFittingPictureTakesTwoByTwoDevicePixelsPerPicturePixel) {
    TempDir dir;
    platform.programPath = dir.folder() + "zuvendel";
    showAndActivate();
    p().loadPicture(dir.write("p.bmp", bmp24(distinctPicture(300, 200))));
    // As large on screen as at a ratio of 1, and crisp.
    EXPECT_EQ(w().Image1->viewSize(), QSize(600, 400));
    EXPECT_EQ(w().Image1->size(), QSize(300, 200));
    const QImage screen = screenOf(*w().Image1);
    EXPECT_EQ(screen.copy(QRect(0, 0, 600, 400)), enlarged(deviceImage(shown()), 2));

    // A press anywhere in a picture pixel's 2 × 2 square reaches that pixel.
    std::vector<QPoint> reported;
    w().Image1->onMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        reported.push_back(QPoint(x, y));
    };
    for (const QPointF logical : {QPointF(15, 5), QPointF(15.75, 5.75), QPointF(299.5, 199.5)}) {
        QMouseEvent press(QEvent::MouseButtonPress, logical, w().Image1->mapToGlobal(logical),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w().Image1, &press);
    }
    EXPECT_EQ(reported, (std::vector<QPoint>{{15, 5}, {15, 5}, {299, 199}}));
}
