// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a picture into the window: the dialog, the file-kind rule, the
// window fit, the wait, the new game, and a failing load changing nothing.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "picture/JpegTestFiles.h"
#include "picture/PictureFile.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAction>
#include <QTimer>
#include <filesystem>

using namespace zuv;
using namespace zuv::test;

namespace {

class LoadPicture : public GameFixture {
protected:
    void SetUp() override {
        platform.programPath = dir.folder() + "zuvendel";
        GameFixture::SetUp();
    }
    std::string writeBmp(const std::string& name, const Bitmap& picture) {
        return dir.write(name, bmp24(picture));
    }
    QSize clientAboveBar() {
        return QSize(w().centralWidget()->width(), w().centralWidget()->height() - 19);
    }

    // Everything a load must leave alone when it fails.
    struct Snapshot {
        Bitmap source, shown;
        BlockList blocks;
        Arrangement arrangement;
        int32_t cellWidth, cellHeight, phase, first, swaps;
        uint32_t startTick;
        bool playing;
        QRect geometry;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    Snapshot snapshot() {
        return {p().source(),    shown(),          p().blocks(),     p().arrangement(),
                p().cellWidth(), p().cellHeight(), p().clickPhase(), p().firstPick(),
                p().swapCount(), p().startTick(),  p().playing(),    w().frameGeometry()};
    }

    TempDir dir;
};

} // namespace

TEST_F(LoadPicture, ReadsTheFileFitsTheWindowWaitsAndStartsAGame) {
    const Bitmap picture = distinctPicture(200, 100);
    const std::string file = writeBmp("small.bmp", picture);

    Bitmap shownDuringWait;
    QSize clientDuringWait;
    std::size_t sizeWaitsBeforeTheSecond = 0;
    platform.onSleep = [&] {
        shownDuringWait = shown();
        clientDuringWait = clientAboveBar();
        sizeWaitsBeforeTheSecond = platform.sizeWaits.size();
    };
    p().loadPicture(file);
    // The window system was given time for the fitted size before the
    // picture was painted and the second began.
    ASSERT_EQ(platform.sizeWaits.size(), 1u);
    EXPECT_EQ(sizeWaitsBeforeTheSecond, 1u);
    EXPECT_EQ(platform.sizeWaits[0], w().size());

    EXPECT_EQ(p().source(), picture);
    // Narrower than the status panels need: shown twice as large.
    EXPECT_EQ(w().Image1->size(), QSize(400, 200));
    EXPECT_EQ(p().cellWidth(), 13);
    EXPECT_EQ(p().cellHeight(), 6);
    EXPECT_EQ(platform.sleeps, std::vector<uint32_t>{1000});
    EXPECT_EQ(shownDuringWait, picture); // whole, before the shuffle
    EXPECT_EQ(clientDuringWait, QSize(400, 200));

    // The new game: blocks over the left 195 and top 90 pixels, outlined.
    EXPECT_TRUE(p().playing());
    EXPECT_EQ(p().startTick(), 0u);
    int32_t right = 0, bottom = 0;
    for (const Block& b : p().blocks()) {
        right = std::max(right, b.Right);
        bottom = std::max(bottom, b.Bottom);
        EXPECT_EQ(shown().pixel(b.Left, b.Top), kBlack);
    }
    EXPECT_EQ(right, 196);
    EXPECT_EQ(bottom, 91);
    EXPECT_EQ(shown().pixel(199, 99), picture.pixel(199, 99));

    // Centred on the screen.
    const QRect g = w().frameGeometry();
    EXPECT_EQ(g.left(), (1920 - g.width()) / 2);
    EXPECT_EQ(g.top(), (1080 - g.height()) / 2);
}

TEST_F(LoadPicture, APictureLargerThanTheScreenIsReducedToFitIt) {
    platform.screen = QSize(640, 480);
    p().loadPicture(writeBmp("big.bmp", distinctPicture(700, 500)));
    // The whole picture, aspect kept, in what the menu and status bars leave
    // of the screen's height: 480 - 19 - 19.
    EXPECT_EQ(w().Image1->viewSize(), QSize(618, 442));
    EXPECT_EQ(w().Image1->size(), QSize(618, 442));
    EXPECT_EQ(clientAboveBar(), QSize(618, 442));
    EXPECT_EQ(w().frameGeometry(), QRect((640 - 618) / 2, 0, 618, 480));
    EXPECT_EQ(w().Bar->geometry().bottom(), w().centralWidget()->height() - 1);
    EXPECT_EQ(p().source().width(), 700); // the game keeps the picture's own pixels
    EXPECT_EQ(p().cellWidth(), 46);

    // Only one side too large: reduced to the screen's width, centred the
    // other way.
    p().loadPicture(writeBmp("wide.bmp", distinctPicture(700, 100)));
    const QRect g = w().frameGeometry();
    EXPECT_EQ(g.left(), 0);
    EXPECT_EQ(g.width(), 640);
    EXPECT_EQ(g.top(), (480 - g.height()) / 2);
    EXPECT_EQ(clientAboveBar().height(), 100 * 640 / 700);
}

TEST_F(LoadPicture, ANarrowPictureGivesCellsOfZeroWidth) {
    p().loadPicture(writeBmp("narrow.bmp", distinctPicture(14, 40)));
    EXPECT_EQ(p().cellWidth(), 0);
    EXPECT_EQ(p().cellHeight(), 2);
    for (const Block& b : p().blocks()) {
        EXPECT_EQ(b.Left, 0);
        EXPECT_EQ(b.Right, 1);
    }
}

TEST_F(LoadPicture, AsksForAFileWhenTheNameIsEmptyOrMissing) {
    const std::string good = writeBmp("good.bmp", distinctPicture(60, 60));
    std::filesystem::create_directory(dir.path() / "folder.bmp");
    const Snapshot before = snapshot();

    struct Case {
        std::string name;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"", std::nullopt},                           // cancelled
        {dir.folder() + "missing.bmp", std::nullopt}, // cancelled
        {dir.folder() + "folder.bmp", std::nullopt},  // a folder is no file
        {"", dir.folder() + "typed-but-missing.bmp"}, // stops silently
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooser.openedAt.clear();
        chooser.answers = {c.answer};
        p().loadPicture(c.name);
        EXPECT_EQ(chooser.openedAt, std::vector<std::string>{dir.folder()});
        EXPECT_TRUE(snapshot() == before);
        EXPECT_TRUE(platform.sleeps.empty());
    }

    chooser.answers = {good};
    p().loadPicture("");
    EXPECT_EQ(p().source().width(), 60);
    EXPECT_TRUE(p().playing());
}

TEST_F(LoadPicture, AFailingLoadLeavesTheGameUnderWayUntouched) {
    showAndActivate(); // the start-up load finds nothing yet
    chooser.openedAt.clear();
    p().loadPicture(writeBmp("good.bmp", distinctPicture(90, 75)));
    click(3, 3);
    click(40, 40);
    click(20, 60); // clock running, one pair done, a first pick pending
    const Snapshot before = snapshot();
    const QString timePanel = w().Bar->panel(1).text;

    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        QString report;
    };
    const std::vector<uint8_t> bmp = bmp24(distinctPicture(30, 30));
    const Case cases[] = {
        {"text.bmp",
         {'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'},
         "Bitmap image is not valid."},
        {"photo.jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}, ""},
        {"photo.jfi",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1},
         "Bitmap image is not valid."},
        {"short.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 200), "Stream read error."},
        {"empty.jpg", {}, ""}, // the library's own code for empty input
        {"bitmap.jpg", bmp, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.boxes.clear();
        const std::string file = dir.write(c.name, c.bytes);
        chooser.answers = {file};
        pressKey(Qt::Key_F3); // the error ends in the error report
        ASSERT_EQ(platform.boxes.size(), 1u);
        const auto& box = platform.boxes[0];
        // The reader's words, and the file on a line of its own under them.
        const QStringList lines = box.text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << box.text.toStdString();
        if (c.report.isEmpty())
            EXPECT_TRUE(lines[0].startsWith("JPEG error #")) << box.text.toStdString();
        else
            EXPECT_EQ(lines[0], c.report);
        EXPECT_EQ(lines[1], QString::fromStdString(file));
        EXPECT_EQ(box.caption, QStringLiteral("Zuvendel"));
        EXPECT_EQ(box.flags, unsigned(kMbOk | kMbIconError));
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(w().Bar->panel(1).text, timePanel);
        EXPECT_TRUE(w().Timer1->isActive());
    }
}

// A JPEG whose error comes only after its rows have begun to arrive: the
// rows went into new pictures, so the game under way is still untouched.
TEST_F(LoadPicture, AJpegFailingAfterItsRowsLeavesTheGameUnderWayUntouched) {
    showAndActivate();
    TempFolder jpegs;
    const std::string good = makeJpeg(jpegs, "good", testPattern(90, 75), "-sample 2x2");
    p().loadPicture(good);
    click(3, 3);
    click(40, 40);
    const Snapshot before = snapshot();
    const QImage screen = w().Image1->grab().toImage();
    const std::string bad = jpegs.file("bad.jpg");
    writeBytes(bad, failingAfterRows(bytesOf(good)));

    for (int bits : {24, 8}) {
        platform.bitsPerPixel = bits;
        platform.boxes.clear();
        chooser.answers = {bad};
        pressKey(Qt::Key_F3);
        ASSERT_EQ(platform.boxes.size(), 1u) << bits;
        EXPECT_TRUE(platform.boxes[0].text.startsWith("JPEG error #"));
        EXPECT_TRUE(snapshot() == before) << bits;
        EXPECT_EQ(w().Image1->grab().toImage(), screen) << bits;
    }
}

struct OnePassCase {
    const char* name;
    const char* cjpeg;
    int screenBits;
    friend void PrintTo(const OnePassCase& c, std::ostream* os) { *os << c.name; }
};

class OnePassLoad : public LoadPicture, public ::testing::WithParamInterface<OnePassCase> {};

// A photo larger than the screen, its rows decoded straight into the game's
// picture and the control's: what the wait shows is what the picture read
// whole, copied for the control and reduced afterwards showed.
TEST_P(OnePassLoad, ShowsWhatTheWholePictureCopiedAndReducedShowed) {
    const OnePassCase& c = GetParam();
    platform.screen = QSize(640, 480);
    platform.bitsPerPixel = c.screenBits;
    TempFolder jpegs;
    const std::string file = makeJpeg(jpegs, "photo", testPattern(1001, 703), c.cjpeg);
    Bitmap source, canvas;
    QImage screen;
    platform.onSleep = [&] {
        source = p().source();
        canvas = shown();
        screen = w().Image1->grab().toImage();
    };

    p().loadPicture(file);

    const Bitmap whole = loadPictureFile(file, c.screenBits);
    const QSize view = w().Image1->viewSize();
    ASSERT_LT(view.width(), whole.width());
    EXPECT_TRUE(source == whole);
    EXPECT_TRUE(canvas == whole);
    PictureControl twoSteps;
    twoSteps.setPicture(Bitmap(whole));
    twoSteps.setView(view);
    const QRect shownPart(w().Image1->viewPosition(0, 0), view);
    const QImage expected = twoSteps.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage got = screen.copy(shownPart).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

const OnePassCase kOnePassCases[] = {
    {"Jpeg420", "-sample 2x2", 24},
    {"Gray", "-grayscale", 24},
    {"Jpeg420On8BitScreen", "-sample 2x2", 8},
};
INSTANTIATE_TEST_SUITE_P(Files, OnePassLoad, ::testing::ValuesIn(kOnePassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadPicture, NewRandomPictureComesFromTheProgramFolder) {
    const Bitmap picture = distinctPicture(45, 45);
    writeBmp("only.bmp", picture);
    std::filesystem::create_directory(dir.path() / "decoy.jpg");
    pressKey(Qt::Key_F2);
    EXPECT_EQ(p().source(), picture);
    EXPECT_TRUE(chooser.openedAt.empty());
}
