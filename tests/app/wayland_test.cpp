// SPDX-License-Identifier: GPL-3.0-or-later
// The game on Qt's own Wayland platform, in a compositor that has no input
// device (a headless Weston that tests/smoke/wayland.sh starts): its first
// picture shows without any focus, a pair of presses swaps, the peek and a
// new picture pause and end, and closing the window ends the event loop.
// Weston's headless back end has no seat to press with, so the presses go in
// where Qt's Wayland plugin hands the compositor's pointer events to the
// rest of Qt (its window-system interface, through QTest's QWindow input).
#include "FormZuvendelProbe.h"
#include "app/Application.h"
#include "app/OpenPictureDialog.h"
#include "app/PictureControl.h"
#include "app/QtPlatform.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAction>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace zuv;

namespace {

// The real platform, with the program in a folder of the test's and its
// pauses noted.
class WaylandPlatform : public QtPlatform {
public:
    explicit WaylandPlatform(std::string folder) : folder_(std::move(folder)) {}
    std::vector<uint32_t> sleeps;
    void sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        QtPlatform::sleep(ms);
    }
    std::string programFilePath() override { return folder_ + "zuvendel"; }

private:
    std::string folder_;
};

using Clock = std::chrono::steady_clock;

// Notes each exposure of the window it watches.
class ExposureLog : public QObject {
public:
    std::function<void()> onExpose;
    std::vector<QSize> outer; // the window's size, frame included, at each

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose && onExpose)
            onExpose();
        return false;
    }
};

// The game's window over a folder of pictures, as the program makes it.
struct WaylandGame {
    explicit WaylandGame(const test::TempDir& dir) : platform(dir.folder()) {
        static_cast<Application*>(QCoreApplication::instance())->setPlatform(platform);
    }
    WaylandPlatform platform;
    OpenPictureDialog dialog;
    TFormZuvendel form{platform, dialog};
    FormZuvendelProbe p{form};
};

} // namespace

TEST(Wayland, StartsShowsAPicturePlaysPeeksLoadsAndEndsCleanly) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    test::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(ZUV_BIN_DIR) / "zuvendel.bmp",
                               dir.path() / "zuvendel.bmp");
    WaylandGame game(dir);
    auto& [platform, dialog, form, p] = game;

    form.Start();
    // The look runs once the compositor shows the window, with no focus to
    // wait for: there is no keyboard to give it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.game().FPlaying; }, 10000))
        << "no game began under Wayland";
    EXPECT_TRUE(form.windowHandle()->isExposed());
    EXPECT_EQ(p.source().width(), 800);
    EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{1000});
    // The whole picture above the status bar, in a window the compositor
    // keeps at the size it was given.
    EXPECT_EQ(form.Image1->viewSize(), QSize(800, 600));
    QTest::qWait(300);

    // A pair of presses on two blocks, as the pointer gives them.
    const auto press = [&](int32_t block) {
        const Block& b = p.game().FBlocks.at(std::size_t(block));
        const QPoint device =
            form.Image1->viewPosition((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
        const qreal ratio = form.Image1->pixelRatio();
        const QPoint at = form.Image1->mapTo(&form, QPoint(int(std::floor(device.x() / ratio)),
                                                           int(std::floor(device.y() / ratio))));
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
    };
    const Arrangement before = p.game().FArrangement;
    press(0);
    EXPECT_EQ(p.game().FClickPhase, 1);
    press(1);
    EXPECT_EQ(p.game().FSwapCount, 1);
    EXPECT_NE(p.game().FArrangement, before);

    // The peek, and another picture: the wait for the window's size must
    // neither stall nor be skipped.
    EXPECT_EQ(platform.sleeps, (std::vector<uint32_t>{1000, 100}));
    form.mmHelp->trigger();
    EXPECT_EQ(platform.sleeps, (std::vector<uint32_t>{1000, 100, 1000}));
    const auto start = Clock::now();
    form.mmNewRandom->trigger();
    const auto took = Clock::now() - start;
    EXPECT_EQ(platform.sleeps.size(), 4u);
    EXPECT_LT(took, std::chrono::milliseconds(3000)) << "the load stalled";
    EXPECT_TRUE(p.game().FPlaying);
    EXPECT_EQ(p.game().FSwapCount, 0);

    // Closing the only window ends the event loop.
    QTimer::singleShot(0, &form, [&] { form.mmClose->trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(form.isVisible());
}

// Qt draws the frame under Wayland and makes it only as the window shows:
// a picture taller than the screen still gets a window, frame and all, as
// tall as the screen's available area from the first frame the compositor
// is given.
TEST(Wayland, ATallPictureFitsItsWindowFrameIncludedFromTheFirstFrame) {
    test::TempDir dir;
    Bitmap tall = Bitmap::uninitialised(300, 2000);
    for (int32_t y = 0; y < tall.height(); ++y)
        for (int32_t x = 0; x < tall.width(); ++x)
            tall.row(y)[x] = rgb(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
    dir.write("tall.bmp", test::bmp24(tall));
    WaylandGame game(dir);
    auto& [platform, dialog, form, p] = game;

    form.Start();
    ExposureLog exposures;
    form.windowHandle()->installEventFilter(&exposures);
    exposures.onExpose = [&] { exposures.outer.push_back(form.frameGeometry().size()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.game().FPlaying; }, 10000));
    const QRect area = form.screen()->availableGeometry();
    ASSERT_FALSE(exposures.outer.empty());
    EXPECT_EQ(exposures.outer.front().height(), area.height()) << "first shown at another size";
    EXPECT_EQ(form.frameGeometry().height(), area.height());
    EXPECT_GT(form.frameGeometry().height(), form.geometry().height()) << "no frame counted";
    EXPECT_LT(form.Image1->viewSize().height(), 2000) << "the picture was not reduced";
    form.close();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "wayland");
    test::TempDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const auto dir = home.path() / name;
        std::filesystem::create_directories(dir);
        qputenv(name, QByteArray::fromStdString(dir.string()));
    }
    QtPlatform platform;
    Application app(argc, argv, platform);
    QApplication::setFont(TFormZuvendel::windowFont());
    return RUN_ALL_TESTS();
}
