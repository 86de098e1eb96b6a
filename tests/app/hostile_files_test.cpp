// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile picture files, each made by the test: what the player is told (or
// the picture that comes out), and a game under way that stays exactly as it
// was whenever a load fails.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "picture/BmpWriter.h"
#include "support/BmpFile.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimer>
#include <climits>
#include <filesystem>
#include <sys/stat.h>

using namespace zuv;
using namespace zuv::test;

namespace {

// A JPEG that stops after its frame and scan headers, claiming the size.
Bytes jpegHeaderOnly(uint16_t width, uint16_t height) {
    // Sizes are stored high byte first and height before width: 60000 is 0xEA60, so it goes in as
    // 0xEA, 0x60. The segment lengths count their own two bytes: 11 is 8 plus 3 for the single
    // component, and 8 is 6 plus 2 for it. No tables and no image data follow, so 27 bytes can
    // claim a picture of any 16-bit size.
    Bytes b = {0xFF,
               0xD8, // SOI
               0xFF,
               0xC0,
               0,
               11,
               8,
               uint8_t(height >> 8),
               uint8_t(height), // SOF0
               uint8_t(width >> 8),
               uint8_t(width),
               1,
               1,
               0x11,
               0, //
               0xFF,
               0xDA,
               0,
               8,
               1,
               1,
               0x00,
               0,
               63,
               0, // SOS
               0xFF,
               0xD9}; // EOI
    return b;
}

// What Qt's reader, in the game's language, says of these bytes as `format`.
QString qtReason(const Bytes& bytes, const char* format) {
    // The buffer reads from this array through a pointer, so the array has to outlive both the
    // buffer and the reader.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The read comes before errorString(), which describes the failure of the last attempt; if the
    // bytes were readable there would be no reason to compare with.
    EXPECT_TRUE(reader.read().isNull());
    return reader.errorString();
}

// Puts a game in the middle of play before each test, so that a failed load has something to
// disturb: a running clock, a counted swap and a half-finished pick.
class HostileFiles : public GameFixture {
protected:
    void SetUp() override {
        // Set before showAndActivate(), so the start-up load looks in the empty temporary folder
        // and not in a real one.
        platform.programPath = dir.folder() + "zuvendel";
        GameFixture::SetUp();
        showAndActivate(); // the start-up load: nothing in the folder yet
        p().loadPicture(dir.write("game.bmp", bmp24(distinctPicture(91, 64))));
        click(3, 3);
        click(50, 40);
        click(30, 20); // the clock runs, one pair done, a first pick pending
    }

    // The defaulted comparison covers every member, so play state is watched only if it has a
    // field here. A new field also needs its value at the same position in snapshot().
    struct Snapshot {
        Bitmap source, shown;
        BlockList blocks;
        Arrangement arrangement;
        int32_t cellWidth, cellHeight, phase, first, second, swaps, side;
        uint32_t startTick;
        bool playing, timer;
        QRect geometry;
        QString timePanel, swapPanel;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    // The values follow the declaration order of Snapshot. Many neighbours share the type int32_t,
    // so two swapped entries would still compile. Pictures, blocks and arrangement are held by
    // value, so later play cannot alter a snapshot already taken.
    Snapshot snapshot() {
        return {p().source(),          shown(),
                p().blocks(),          p().arrangement(),
                p().cellWidth(),       p().cellHeight(),
                p().clickPhase(),      p().firstPick(),
                p().secondPick(),      p().swapCount(),
                p().maxBlockSide(),    p().startTick(),
                p().playing(),         w().Timer1->isActive(),
                w().frameGeometry(),   w().Bar->panel(1).text,
                w().Bar->panel(2).text};
    }

    TempDir dir;
};

} // namespace

TEST_F(HostileFiles, EachGetsItsErrorAndTheGameGoesOnUntouched) {
    const Bytes pixels24(3 * 4, 0x55);
    // An empty report stands for a "JPEG error #" text with any number, since that number comes
    // from the JPEG library.
    struct Case {
        const char* name;
        Bytes bytes;
        QString report;
    };
    // The file extension picks the reader, not the content: photo.jpeg and photo.jfi hold the same
    // bytes, yet the second gets the bitmap reader's words. The size cases claim far more than the
    // file holds; 20000 × 20000 at 4 bytes a pixel is 1.6 GB from a two-byte stream. INT_MIN is
    // there because its negation does not fit in 32 bits. For cut.webp the expected reason is
    // asked of Qt itself, so the test does not depend on Qt's wording.
    const Case cases[] = {
        {"huge.bmp", BmpFile().size(100000, 100000).withPixels({1, 2, 3}).write(),
         "Out of memory."},
        {"rle-bomb.bmp",
         BmpFile()
             .size(20000, 20000)
             .bits(8)
             .compress(1)
             .withPalette({kRed})
             .withPixels({0, 1})
             .write(),
         "Out of memory."},
        {"int-min.bmp", BmpFile().size(2, INT_MIN).withPixels(pixels24).write(),
         "Bitmap image is not valid."},
        {"negative-width.bmp", BmpFile().size(-2, 2).withPixels(pixels24).write(),
         "Bitmap image is not valid."},
        {"zero-height.bmp", BmpFile().size(2, 0).write(), "Bitmap image is not valid."},
        {"png-inside.bmp", BmpFile().size(2, 2).compress(5).withPixels(pixels24).write(),
         "Bitmap image is not valid."},
        {"million-colours.bmp",
         BmpFile()
             .size(2, 2)
             .bits(8)
             .colours(5'000'000)
             .offset(0)
             .withPixels({0, 0, 0, 0, 0, 0, 0, 0})
             .write(),
         "Bitmap image is not valid."},
        {"offset-past-end.bmp", BmpFile().size(2, 2).offset(1'000'000).withPixels(pixels24).write(),
         "Stream read error."},
        {"truncated-rows.bmp", BmpFile().size(50, 50).withPixels(Bytes(100, 7)).write(),
         "Stream read error."},
        {"just-bm.bmp", {'B', 'M', 0, 0}, "Stream read error."},
        {"text.bmp", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '!'},
         "Bitmap image is not valid."},
        {"huge.jpg", jpegHeaderOnly(60000, 60000), "Out of memory."},
        {"empty.jpg", {}, ""},
        {"bitmap-bytes.jpg", bmp24(distinctPicture(4, 4)), ""},
        {"photo.jpeg", jpegHeaderOnly(10, 10), ""},
        {"photo.jfi", jpegHeaderOnly(10, 10), "Bitmap image is not valid."},
        {"huge.png", pngStating(60000, 60000), "Out of memory."},
        {"cut.webp",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'},
         qtReason({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, "webp") + "."},
    };
    // Taken once, before the loop, so a small change left by one case also shows in the cases
    // after it.
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing here makes the count of one and the index 0 below refer to this case alone.
        platform.boxes.clear();
        const std::string file = dir.write(c.name, c.bytes);
        chooser.answers = {file};
        // The load goes through the key and not through loadPicture(), because the error becomes a
        // box only when it reaches the event dispatch.
        pressKey(Qt::Key_F3);
        ASSERT_EQ(platform.boxes.size(), 1u);
        const QString& text = platform.boxes[0].text;
        const QString fileLine = QLatin1Char('\n') + QString::fromStdString(file);
        // Must hold before the cut below, since chopped() removes that many characters whatever
        // they are.
        ASSERT_TRUE(text.endsWith(fileLine)) << text.toStdString();
        const QString report = text.chopped(fileLine.size());
        if (c.report.isEmpty())
            EXPECT_TRUE(report.startsWith("JPEG error #") && report.endsWith('.'))
                << text.toStdString();
        else
            EXPECT_EQ(report, c.report);
        EXPECT_TRUE(snapshot() == before);
    }
}

TEST_F(HostileFiles, PipesAndDevicesAreRefusedWithoutWaiting) {
    const std::string pipe = dir.folder() + "pipe.bmp";
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = dir.folder() + "zero.jpg";
    // /dev/zero never reaches an end of file. The link gives it a picture's name, so the refusal
    // has to look at what the name leads to.
    std::filesystem::create_symlink("/dev/zero", device);
    const Snapshot before = snapshot();
    for (const std::string& name : {pipe, device}) {
        SCOPED_TRACE(name);
        platform.boxes.clear();
        chooser.answers = {name};
        pressKey(Qt::Key_F3);
        ASSERT_EQ(platform.boxes.size(), 1u);
        // The path appears twice: once in the error's own words, before the full stop, and once as
        // the file line added to reports of failed loads.
        EXPECT_EQ(platform.boxes[0].text,
                  QString::fromStdString("Cannot open file " + name + ".\n" + name));
        EXPECT_TRUE(snapshot() == before);
    }
}

// The stream {5, 0} is one run of five pixels of palette entry 0, red, with no end marker. Bitmap
// rows are stored from the bottom up, so the run lands at x 0 to 4 of row 15.
TEST_F(HostileFiles, DamagedButReadableFilesGiveADefinedPicture) {
    // An RLE stream that ends after one run: the rest of the picture is black.
    const Bytes rle =
        BmpFile().size(20, 16).bits(8).compress(1).withPalette({kRed}).withPixels({5, 0}).write();
    chooser.answers = {dir.write("short-rle.bmp", rle)};
    pressKey(Qt::Key_F3);
    EXPECT_TRUE(platform.boxes.empty());
    // The source is compared and not the shown picture, because a new game shuffles the blocks and
    // draws their outlines on the latter.
    ASSERT_EQ(p().source().width(), 20);
    ASSERT_EQ(p().source().height(), 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x)
            EXPECT_EQ(p().source().pixel(x, y), (y == 15 && x < 5) ? kRed : kBlack)
                << x << "," << y;
    // Unlike the failing files, this one counts as loaded, so a game has to be under way on it.
    EXPECT_TRUE(p().playing());
}
