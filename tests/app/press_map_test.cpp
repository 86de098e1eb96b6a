// SPDX-License-Identifier: GPL-3.0-or-later
// Presses where the player sees the blocks: on reduced, enlarged and
// centred views, at every level, every device pixel inside a block's drawn
// outline reaches that block, a press on a drawn line reaches that line's
// own picture pixel, and a press beside the picture is no press at all.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <array>
#include <cmath>
#include <ostream>
#include <sstream>

using namespace zuv;
using namespace zuv::test;

namespace {

// Never black nor red, so every black or red device pixel is a pen line.
Bitmap lineFree(int32_t w, int32_t h) {
    Bitmap b = Bitmap::uninitialised(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, rgb(uint8_t(20 + x * 200 / w), uint8_t(20 + y * 200 / h), 128));
    return b;
}

bool isLineColour(QRgb c) {
    return c == qRgb(0, 0, 0) || c == qRgb(255, 0, 0);
}

// How the view shows picture pixels along one axis: the device pixels
// [first, second) that draw picture pixel p (its centre's pixel when the
// view is smaller, a whole run of them when it is larger).
std::pair<int, int> drawnAt(int p, int pictureSize, int viewSize) {
    const int64_t n = pictureSize, v = viewSize;
    if (v >= n)
        return {int(p * v / n), int((p + 1) * v / n)};
    const int c = int((2 * int64_t(p) + 1) * v / (2 * n));
    return {c, c + 1};
}

// The block a press on picture pixel (x, y) picks at scale 1, worked out
// once per kind of pixel: on grid line k (2k), inside cell k (2k + 1), or
// past the last line (32).
class HitTable {
public:
    HitTable(const BlockList& blocks, int32_t cw, int32_t ch) : cw_(cw), ch_(ch) {
        for (int cx = 0; cx < 33; ++cx)
            for (int cy = 0; cy < 33; ++cy)
                table_[std::size_t(cx * 33 + cy)] =
                    BlockIndexAt(blocks, sample(cx, cw), sample(cy, ch));
    }
    int32_t at(int32_t x, int32_t y) const {
        return table_[std::size_t(kind(x, cw_) * 33 + kind(y, ch_))];
    }

private:
    static int kind(int32_t p, int32_t c) {
        if (p > 15 * c)
            return 32;
        return p % c == 0 ? 2 * (p / c) : 2 * (p / c) + 1;
    }
    static int32_t sample(int k, int32_t c) { return k == 32 ? 15 * c + 1 : k / 2 * c + k % 2; }
    int32_t cw_, ch_;
    std::array<int32_t, 33 * 33> table_{};
};

struct ViewCase {
    const char* name;
    int32_t width, height;
    QRect available; // the screen's area the load fits the window to
    QSize view;      // the view set after the load; empty: the load's own
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr QRect kScreen(0, 0, 1920, 1080);

const ViewCase kViews[] = {
    // A reduction where the first device column inside some blocks' left
    // outline used to reach the block to its left.
    {"Reduced2000x1500On800x600", 2000, 1500, QRect(0, 0, 800, 600), {}},
    {"Photo6000x4000In1485x990", 6000, 4000, kScreen, QSize(1485, 990)},
    {"Odd1601x1201In1276x957", 1601, 1201, kScreen, QSize(1276, 957)},
    {"Odd3001x1999In1020x679", 3001, 1999, kScreen, QSize(1020, 679)},
    // Too tall to grow: centred in a control that the menu makes wider.
    {"Narrow45x900On1280x1024", 45, 900, QRect(0, 0, 1280, 1024), {}},
    {"TinyEnlarged", 50, 40, kScreen, {}},
    {"PixelForPixel", 300, 200, kScreen, {}},
};

// A game in a window under a fake screen, and every device pixel's press.
class ViewFixture : public GameFixture {
protected:
    void SetUp() override {
        platform.programPath = dir.folder() + "zuvendel";
        GameFixture::SetUp();
    }
    void load(const ViewCase& c) {
        platform.available = c.available;
        p().loadPicture(dir.write("p.bmp", bmp24(lineFree(c.width, c.height))));
        if (!c.view.isEmpty())
            w().Image1->setView(c.view);
    }
    // The device pixels of the control where a press goes wrong, each with
    // what is wrong there; empty when every one is right.
    std::vector<std::string> wrongPresses();

    TempDir dir;
};

class PressMap : public ViewFixture, public testing::WithParamInterface<ViewCase> {};

// Where the window shows the control's device pixel (0, 0): the window's
// device pixel nearest the control's corner that shows the same pixels.
QPoint shownCorner(const QImage& window, const QImage& control, QPointF corner, QRect view) {
    QPoint best;
    long fewest = -1;
    const int top = int(std::floor(corner.y())), left = int(std::floor(corner.x()));
    for (int y = top; y <= int(std::ceil(corner.y())); ++y)
        for (int x = left; x <= int(std::ceil(corner.x())); ++x) {
            long differ = 0;
            for (int dy = view.top(); dy <= view.bottom(); ++dy)
                for (int dx = view.left(); dx <= view.right(); ++dx)
                    if (!window.rect().contains(x + dx, y + dy) ||
                        window.pixel(x + dx, y + dy) != control.pixel(dx, dy))
                        ++differ;
            if (fewest < 0 || differ < fewest) {
                fewest = differ;
                best = QPoint(x, y);
            }
        }
    return best;
}

std::vector<std::string> ViewFixture::wrongPresses() {
    PictureControl& control = *w().Image1;
    const Bitmap& canvas = control.canvas().bitmap();
    const int32_t pw = canvas.width(), ph = canvas.height();
    const QSize view = control.viewSize();
    const QPoint origin = control.viewPosition(0, 0);
    const qreal ratio = control.pixelRatio();
    // What the player sees: the window's own device pixels.
    const QImage screen = w().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPointF logicalCorner(control.mapTo(&w(), QPoint(0, 0)));
    const QPoint corner =
        shownCorner(screen, control.grab().toImage().convertToFormat(QImage::Format_RGB32),
                    logicalCorner * ratio, QRect(origin, view));
    const HitTable hits(p().blocks(), p().cellWidth(), p().cellHeight());
    std::vector<std::string> wrong;
    const auto note = [&](int dx, int dy, const std::string& what) {
        if (wrong.size() < 8) {
            std::ostringstream s;
            s << "device (" << dx << ", " << dy << "): " << what;
            wrong.push_back(s.str());
        } else {
            wrong.push_back({});
        }
    };
    // A press on the window's device pixel at (x, y) of the control's
    // pixels, as the platform gives it (at the pixel's corner, in logical
    // pixels) and at the pixel's centre; both must reach the same.
    const auto pressAt = [&](int x, int y) -> std::optional<QPoint> {
        const QPointF native(corner + QPoint(x, y));
        const auto at = control.pressedPixel(native / ratio);
        if (at != control.pressedPixel((native + QPointF(0.5, 0.5)) / ratio))
            return QPoint(-1, -1);
        return at;
    };
    const auto mapped = [&](int dx, int dy) { return pressAt(origin.x() + dx, origin.y() + dy); };
    const auto shownAt = [&](int dx, int dy) {
        return screen.pixel(corner + origin + QPoint(dx, dy));
    };

    // Inside each block's drawn outline: that block, and no line shown.
    std::vector<uint8_t> inside(std::size_t(view.width()) * std::size_t(view.height()), 0);
    const BlockList& blocks = p().blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        const int left = drawnAt(b.Left, pw, view.width()).second;
        const int right = drawnAt(b.Right - 1, pw, view.width()).first;
        const int top = drawnAt(b.Top, ph, view.height()).second;
        const int bottom = drawnAt(b.Bottom - 1, ph, view.height()).first;
        // The outline is where the test takes it to be (its left and bottom
        // lines, where they fall on the picture).
        const bool drawn =
            isLineColour(shownAt(left - 1, (top + bottom) / 2)) &&
            (b.Bottom - 1 >= ph || isLineColour(shownAt((left + right) / 2, bottom)));
        if (!drawn)
            note(left - 1, top - 1, "no outline drawn there");
        for (int dy = top; dy < bottom; ++dy)
            for (int dx = left; dx < right; ++dx) {
                inside[std::size_t(dy) * std::size_t(view.width()) + std::size_t(dx)] = 1;
                const auto at = mapped(dx, dy);
                if (!at || at->x() < 0 || hits.at(at->x(), at->y()) != int32_t(i))
                    note(dx, dy, "inside block " + std::to_string(i) + ", picks another");
                else if (isLineColour(shownAt(dx, dy)))
                    note(dx, dy, "a line inside a block");
            }
    }
    // Everywhere else in the view: a picture pixel that device pixel shows,
    // the line's own pixel where it shows a line.
    for (int dy = 0; dy < view.height(); ++dy)
        for (int dx = 0; dx < view.width(); ++dx) {
            if (inside[std::size_t(dy) * std::size_t(view.width()) + std::size_t(dx)])
                continue;
            const auto at = mapped(dx, dy);
            const auto shows = [](int d, int p, int n, int v) {
                const auto [first, end] = drawnAt(p, n, v);
                return first <= d && d < end;
            };
            if (!at || !shows(dx, at->x(), pw, view.width()) ||
                !shows(dy, at->y(), ph, view.height()))
                note(dx, dy, "reaches a picture pixel it doesn't show");
            else if (isLineColour(shownAt(dx, dy)) &&
                     !isLineColour(canvas.pixel(at->x(), at->y()) | 0xFF000000u))
                note(dx, dy, "on a line, reaches a pixel beside it");
        }
    // Around the view, on the control's device pixels: nothing.
    const QSize device = (QSizeF(control.size()) * ratio).toSize();
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x)
            if (!QRect(origin, view).contains(x, y) && pressAt(x, y))
                note(x - origin.x(), y - origin.y(), "beside the picture, yet a press");
    return wrong;
}

TEST_P(PressMap, EveryDevicePixelReachesTheBlockItShows) {
    const ViewCase& c = GetParam();
    load(c);
    for (const int32_t side : {18, 10, 8, 4, 1}) {
        p().maxBlockSide() = side;
        w().mmRandomizeClick(&w());
        const std::vector<std::string> wrong = wrongPresses();
        std::string first;
        for (const std::string& s : wrong)
            if (!s.empty())
                first += "\n  " + s;
        EXPECT_EQ(wrong.size(), 0u)
            << "side " << side << ", view " << w().Image1->viewSize().width() << "x"
            << w().Image1->viewSize().height() << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, PressMap, testing::ValuesIn(kViews),
                         [](const testing::TestParamInfo<ViewCase>& i) {
                             return std::string(i.param.name);
                         });

// The window made another size by the player: the view refits the room
// above the status bar by the load's rule, centred, and presses still
// reach what they show.
struct RoomCase {
    const char* name;
    int32_t width, height; // the picture
    QSize client;          // the window's client area
};

void PrintTo(const RoomCase& c, std::ostream* os) {
    *os << c.name;
}

const RoomCase kRooms[] = {
    {"Smaller", 2000, 1500, QSize(700, 500)},
    {"WiderThanThePicture", 2000, 1500, QSize(1800, 600)},
    {"TallerThanThePicture", 2000, 1500, QSize(500, 1000)},
    {"LargerThanThePicture", 800, 500, QSize(1500, 1000)},
    {"OddSizes", 3001, 1999, QSize(1273, 901)},
};

// The largest view of the picture with its aspect that the room (logical
// pixels) holds in device pixels: whole device pixels per picture pixel up
// to the screen's density, else a reduction (no picture here is tiny).
QSize ruledView(int32_t w, int32_t h, QSize room, qreal ratio) {
    const QSize device(int(std::floor(room.width() * ratio)),
                       int(std::floor(room.height() * ratio)));
    if (w <= device.width() && h <= device.height()) {
        int k = 1;
        while (k + 1 <= int(std::floor(ratio)) && w * (k + 1) <= device.width() &&
               h * (k + 1) <= device.height())
            ++k;
        return QSize(w * k, h * k);
    }
    const double s = std::min(double(device.width()) / w, double(device.height()) / h);
    return QSize(int(std::floor(w * s)), int(std::floor(h * s)));
}

// How far from the room's centre (device pixels) a view may lie: centred in
// whole logical pixels, each of `ratio` device pixels.
double centring(qreal ratio) {
    return ratio == 1 ? 1 : 2 * ratio + 1;
}

class Refit : public ViewFixture {};
class Refits : public ViewFixture, public testing::WithParamInterface<RoomCase> {};

TEST_P(Refits, TheViewFillsTheNewRoomAndPressesReachWhatTheyShow) {
    const RoomCase& c = GetParam();
    showAndActivate();
    load({c.name, c.width, c.height, kScreen, {}});
    w().resize(c.client + (w().size() - w().centralWidget()->size()));
    QCoreApplication::processEvents();
    QWidget* client = w().centralWidget();
    ASSERT_EQ(client->size(), c.client);
    const QSize room(c.client.width(), c.client.height() - w().Bar->height());
    const qreal ratio = w().Image1->pixelRatio();
    const QSize view = ruledView(c.width, c.height, room, ratio);
    EXPECT_EQ(w().Image1->viewSize(), view);
    EXPECT_EQ(w().Image1->geometry(), QRect(QPoint(0, 0), room));
    const QPoint origin = w().Image1->viewPosition(0, 0);
    EXPECT_LE(std::abs(2 * origin.x() + view.width() - room.width() * ratio), centring(ratio));
    EXPECT_LE(std::abs(2 * origin.y() + view.height() - room.height() * ratio), centring(ratio));
    EXPECT_EQ(w().Bar->geometry(), QRect(0, room.height(), c.client.width(), w().Bar->height()));
    for (const int32_t side : {10, 1}) {
        p().maxBlockSide() = side;
        w().mmRandomizeClick(&w());
        EXPECT_EQ(wrongPresses().size(), 0u) << "side " << side;
    }
    // The game stays in the picture's own pixels.
    EXPECT_EQ(p().cellWidth(), c.width / 15);
}

INSTANTIATE_TEST_SUITE_P(Rooms, Refits, testing::ValuesIn(kRooms),
                         [](const testing::TestParamInfo<RoomCase>& i) {
                             return std::string(i.param.name);
                         });

// Counts the control's paints.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class PressBeside : public ViewFixture {};

TEST_F(PressBeside, APressBesideTheNarrowPictureChangesNothing) {
    showAndActivate();
    load(kViews[4]);
    p().maxBlockSide() = 1;
    w().mmRandomizeClick(&w());
    const QSize view = w().Image1->viewSize();
    const QPoint origin = w().Image1->viewPosition(0, 0);
    ASSERT_GT(origin.x(), 0) << "the picture should be centred in a wider control";
    QCoreApplication::processEvents();
    PaintCounter counter;
    w().Image1->installEventFilter(&counter);
    // Left and right of the picture, at mid-height, and just beside it (in
    // logical pixels, which may each hold several device pixels).
    const qreal ratio = w().Image1->pixelRatio();
    const int left = int(std::floor(origin.x() / ratio)) - 1;
    const int right = int(std::ceil((origin.x() + view.width()) / ratio));
    const int mid = int(std::lround((origin.y() + view.height() / 2) / ratio));
    for (const QPoint at :
         {QPoint(2, mid), QPoint(right + 112, mid), QPoint(left, mid), QPoint(right, mid)})
        if (w().Image1->rect().contains(at))
            click(at.x(), at.y());
    QCoreApplication::processEvents();
    EXPECT_EQ(p().startTick(), 0u); // the clock has not started
    EXPECT_EQ(p().clickPhase(), 0);
    EXPECT_EQ(p().swapCount(), 0);
    EXPECT_EQ(counter.paints, 0);

    // Inside the picture a press picks as ever: the edge columns' blocks.
    const int first = int(std::ceil(origin.x() / ratio));
    const auto at = w().Image1->pressedPixel(QPointF(w().Image1->mapTo(&w(), QPoint(first, mid))));
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x(), 0);
    click(first, mid);
    EXPECT_EQ(p().clickPhase(), 1);
    EXPECT_EQ(p().firstPick(), BlockIndexAt(p().blocks(), 0, at->y()));
    EXPECT_NE(p().startTick(), 0u);
    w().Image1->removeEventFilter(&counter);
}

// Qt gives a press's place in the control rounded to whole logical pixels
// (each of several device pixels) and its place in the window exact: the
// press reaches the picture pixel its exact place shows.
TEST_F(PressBeside, APressReachesWhatItsExactPlaceInTheWindowShows) {
    showAndActivate();
    load(kViews[0]);
    PictureControl& control = *w().Image1;
    const auto game = control.onMouseDown;
    std::vector<QPoint> reached, shown;
    control.onMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        reached.emplace_back(x, y);
    };
    const QPointF offset(control.mapTo(&w(), QPoint(0, 0)));
    const qreal ratio = control.pixelRatio();
    for (int i = 0; i < 40; ++i) {
        const QPointF scene = offset + QPointF(100 + 3 * i + 0.25, 100 + 7 * i + 0.75) / ratio;
        const QPointF local(std::round(scene.x() - offset.x()), std::round(scene.y() - offset.y()));
        QMouseEvent press(QEvent::MouseButtonPress, local, scene, control.mapToGlobal(local),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&control, &press);
        shown.push_back(control.pressedPixel(scene).value_or(QPoint(-1, -1)));
    }
    control.onMouseDown = game;
    EXPECT_EQ(reached, shown);
}

} // namespace

namespace {

TEST_F(Refit, ADragThroughManySizesRefitsOnceForTheLast) {
    showAndActivate();
    load({"drag", 3001, 1999, kScreen, {}});
    QCoreApplication::processEvents();
    PaintCounter counter;
    w().Image1->installEventFilter(&counter);
    const QSize frame = w().size() - w().centralWidget()->size();
    for (int step = 0; step < 12; ++step)
        w().resize(QSize(600 + 40 * step, 450 + 25 * step) + frame);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QSize room(600 + 40 * 11, 450 + 25 * 11 - w().Bar->height());
    EXPECT_EQ(w().Image1->viewSize(), ruledView(3001, 1999, room, w().Image1->pixelRatio()));
    EXPECT_LE(counter.paints, 1) << "one reduction for the last size, none for those before";
    w().Image1->removeEventFilter(&counter);
}

TEST_F(Refit, FullScreenByItsKeysAndBackByEscape) {
    showAndActivate();
    load({"full", 2000, 1500, kScreen, {}});
    const QRect normal = w().geometry();
    const QSize fitted = w().Image1->viewSize();
    QList<QKeySequence> keys{QKeySequence(Qt::Key_F11)};
    keys += QKeySequence::keyBindings(QKeySequence::FullScreen);
    for (const QKeySequence& key : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        QTest::keySequence(&w(), key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w().isFullScreen(); }, 2000));
        const int screenWidth = w().screen()->geometry().width();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return w().centralWidget()->size().width() == screenWidth; }, 2000));
        EXPECT_EQ(w().centralWidget()->size().width(), screenWidth);
        QCoreApplication::processEvents();
        const QWidget* client = w().centralWidget();
        const QSize room(client->width(), client->height() - w().Bar->height());
        EXPECT_EQ(w().Image1->viewSize(), ruledView(2000, 1500, room, w().Image1->pixelRatio()));
        EXPECT_EQ(w().Image1->size(), room);
        EXPECT_EQ(wrongPresses().size(), 0u);
        // The same key again, or Escape, gives the window back.
        if (key == keys.front())
            QTest::keyClick(&w(), Qt::Key_Escape);
        else
            QTest::keySequence(&w(), key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w().isFullScreen(); }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w().geometry() == normal; }, 2000));
        EXPECT_EQ(w().geometry(), normal);
        QCoreApplication::processEvents();
        EXPECT_EQ(w().Image1->viewSize(), fitted);
    }
    // Escape in a window that is not full screen changes nothing.
    QTest::keyClick(&w(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w().isFullScreen());
    EXPECT_EQ(w().geometry(), normal);
}

// A load in a window that the player made maximised or full screen: the
// window keeps its size (the load's own fit would make it larger than the
// screen here) and the view refits it, load after load.
TEST_F(Refit, ALoadInAMaximisedOrFullScreenWindowKeepsItsSizeAndRefits) {
    const struct {
        const char* name;
        void (QWidget::*show)();
        Qt::WindowState state;
    } states[] = {{"maximised", &QWidget::showMaximized, Qt::WindowMaximized},
                  {"full screen", &QWidget::showFullScreen, Qt::WindowFullScreen}};
    showAndActivate();
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        const QSize normal = w().size();
        (w().*state.show)();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w().size() != normal; }, 2000));
        ASSERT_TRUE(w().windowState() & state.state);
        const QRect zoomed = w().frameGeometry();
        for (const ViewCase& c : {ViewCase{"photo", 3001, 1999, QRect(0, 0, 1280, 1024), {}},
                                  ViewCase{"narrow", 45, 900, QRect(0, 0, 1280, 1024), {}}}) {
            SCOPED_TRACE(c.name);
            load(c);
            QCoreApplication::processEvents();
            EXPECT_TRUE(w().windowState() & state.state);
            EXPECT_EQ(w().frameGeometry(), zoomed);
            const QWidget* client = w().centralWidget();
            const QSize room(client->width(), client->height() - w().Bar->height());
            EXPECT_EQ(w().Image1->viewSize(),
                      ruledView(c.width, c.height, room, w().Image1->pixelRatio()));
            EXPECT_EQ(w().Image1->size(), room);
            EXPECT_EQ(wrongPresses().size(), 0u);
        }
        w().showNormal();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !w().isMaximized() && !w().isFullScreen(); }, 2000));
    }
}

} // namespace
