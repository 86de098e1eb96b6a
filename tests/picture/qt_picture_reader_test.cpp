// SPDX-License-Identifier: GPL-3.0-or-later
// PNG, GIF, WebP, TIFF and the other formats of Qt's image plugins: which
// names go to Qt's reader, pixels equal to Qt's own decoding, transparency
// laid on white, the game's limits before decoding, Qt's reasons for a
// failure.

#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/PictureFile.h"
#include "picture/Preview.h"
#include "picture/QtPictureReader.h"
#include "support/PngFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace zuv {
namespace {

using test::TempFolder;

std::string errorOf(const std::string& path) {
    try {
        loadPictureFile(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// Qt's own picture of the file, as its reader gives it for that file name.
QImage qtDecoding(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    return reader.read();
}

::testing::AssertionResult sameAs(const Bitmap& picture, const QImage& reference) {
    if (reference.isNull())
        return ::testing::AssertionFailure() << "Qt gives no picture";
    const QImage rgb = reference.convertToFormat(QImage::Format_RGB32);
    if (picture.width() != rgb.width() || picture.height() != rgb.height())
        return ::testing::AssertionFailure()
               << "size " << picture.width() << "x" << picture.height() << ", Qt's " << rgb.width()
               << "x" << rgb.height();
    int differences = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            differences += picture.pixel(x, y) != rgb.pixel(x, y);
    if (differences != 0)
        return ::testing::AssertionFailure() << differences << " pixels differ";
    return ::testing::AssertionSuccess();
}

// A GIF of a screenWidth x screenHeight screen without a colour table; a
// graphic control extension; then a frameWidth x frameHeight frame at
// (0, 0) with a table of its own, green and blue, whose one code picks blue.
std::vector<uint8_t> gif(uint16_t screenWidth, uint16_t screenHeight, uint16_t frameWidth = 1,
                         uint16_t frameHeight = 1) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto number = [&](uint16_t n) {
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
    };
    number(screenWidth);
    number(screenHeight);
    out.insert(out.end(), {0, 0, 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0, ',', 0, 0, 0, 0});
    number(frameWidth);
    number(frameHeight);
    out.insert(out.end(), {0x80, 0, 255, 0, 0, 0, 255, 2, 2, 0x4C, 1, 0, ';'});
    return out;
}

TEST(QtPictureNames, OtherFormatsOfQtsPluginsGoToQtsReader) {
    const std::pair<const char*, bool> cases[] = {
        {"/a/b/shot.png", true}, {"SHOT.PNG", true},     {"anim.Gif", true},
        {"web.webp", true},      {"scan.tif", true},     {"scan.TIFF", true},
        {"old.tga", true},       {"plain.ppm", true},    {"icon.ico", true},
        {"photo.bmp", false},    {"photo.dib", false},   {"photo.jpg", false},
        {"photo.jpeg", false},   {"photo.jfif", false},  {"photo", false},
        {"photo.", false},       {"a.png/photo", false}, {"notes.txt", false},
        {"shot.png.txt", false}, {"shot.pn", false},
    };
    for (const auto& [name, qt] : cases)
        EXPECT_EQ(formatOf(name).reader == PictureReader::Qt, qt) << name;
    for (const char* needed : {"png", "gif", "webp", "tif", "tiff"})
        EXPECT_NE(std::find(qtPictureExtensions().begin(), qtPictureExtensions().end(), needed),
                  qtPictureExtensions().end())
            << needed << ": qt6-image-formats-plugins installed?";
}

// Names Qt doesn't claim stay with the Windows bitmap reader, whatever the
// file holds.
TEST(QtPictureNames, OtherNamesAreStillReadAsBitmaps) {
    TempFolder dir;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const char* name : {"shot.bmp", "shot.dib", "shot", "shot.raw"}) {
        const std::string path = dir.file(name);
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        EXPECT_EQ(errorOf(path), "Bitmap image is not valid") << name;
    }
}

// A file of each kind, made by ImageMagick from the same picture.
struct FormatCase {
    const char* name;
    const char* file;    // name of the file, which tells its format
    const char* convert; // ImageMagick's options and output format
    bool exact = true;   // lossless, in full colour
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

const FormatCase kFormats[] = {
    {"Png", "shot.png", "PNG24:"},
    {"Png16Bit", "deep.png", "-depth 16 PNG48:"},
    {"PngGray", "gray.png", "-colorspace Gray PNG:", false},
    {"PngPalette", "few.png", "-colors 40 PNG8:", false},
    {"PngInterlaced", "lines.PNG", "-interlace PNG PNG24:"},
    {"Gif", "anim.gif", "GIF:", false},
    {"WebPLossy", "web.webp", "-quality 70 WEBP:", false},
    {"WebPLossless", "exact.webp", "-define webp:lossless=true WEBP:"},
    {"Tiff", "scan.tif", "-compress None TIFF:"},
    {"TiffLzw", "scan.tiff", "-compress LZW TIFF:"},
    {"Icon", "icon.ico", "ICO:"},
    {"Xpm", "small.xpm", "-colors 60 XPM:", false},
    {"Pnm", "plain.ppm", "PPM:"},
};

class QtFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QtFormat, LoadsPixelEqualToQtsOwnDecoding) {
    const FormatCase& c = GetParam();
    TempFolder dir;
    const std::string source = dir.file("source.ppm");
    test::writePpm(source, test::testPattern(67, 45));
    const std::string path = dir.file(c.file);
    ASSERT_EQ(test::run("convert " + test::quoted(source) + " " + c.convert + test::quoted(path)),
              0);

    const Bitmap picture = loadPictureFile(path);
    EXPECT_TRUE(sameAs(picture, qtDecoding(path)));
    // Lossless formats of full colour give back the very picture.
    if (c.exact) {
        EXPECT_EQ(picture, test::testPattern(67, 45));
    }

    // The dialog's preview reads it too, fitted into its box.
    const Bitmap preview = decodePreview(path, 30, 30);
    EXPECT_EQ(preview.width(), 30);
    EXPECT_EQ(preview.height(), 20);
}

INSTANTIATE_TEST_SUITE_P(Formats, QtFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// An animation plays no part: its first frame is the picture.
TEST(QtPictureReader, AnimatedGifGivesItsFirstFrame) {
    TempFolder dir;
    const std::string path = dir.file("anim.gif");
    ASSERT_EQ(test::run("convert -size 12x9 xc:'#3080C0' xc:'#C03000' xc:'#00A000' " +
                        test::quoted(path)),
              0);
    const Bitmap picture = loadPictureFile(path);
    EXPECT_EQ(picture, Bitmap::filled(12, 9, rgb(0x30, 0x80, 0xC0)));
}

// A GIF's frame may cover only part of its screen. Without a colour table
// Qt leaves the rest at 0x00000000 in its opaque format, where a painter
// shows it black: black it is, and every pixel opaque.
TEST(QtPictureReader, ScreenNoFrameCoversIsOpaqueBlack) {
    TempFolder dir;
    const std::string path = dir.file("part.gif");
    test::writeBytes(path, gif(4, 3));
    Bitmap expected = Bitmap::filled(4, 3, kBlack);
    expected.row(0)[0] = rgb(0, 0, 255);
    EXPECT_EQ(loadPictureFile(path), expected);
    EXPECT_TRUE(sameAs(loadPictureFile(path), qtDecoding(path)));
}

// Qt's reader turns the picture as the file says (setAutoTransform).
TEST(QtPictureReader, FileOrientationIsApplied) {
    TempFolder dir;
    const std::string path = dir.file("turned.tif");
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 100));
    QImageWriter writer(QString::fromStdString(path), "tiff");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(image));

    const Bitmap picture = loadPictureFile(path);
    EXPECT_EQ(picture.width(), 4);
    EXPECT_EQ(picture.height(), 6);
    EXPECT_TRUE(sameAs(picture, qtDecoding(path)));
}

// Composed on white: what shows through a pixel is white in proportion to
// its transparency, as Qt's painter draws it on a white ground.
TEST(QtPictureReader, TransparentPictureIsComposedOnWhite) {
    TempFolder dir;
    QImage image(5, 3, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgba(200, 10, 90, 0), qRgba(200, 10, 90, 255), qRgba(200, 10, 90, 128),
                            qRgba(0, 0, 0, 64), qRgba(255, 255, 0, 1)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, colours[(x + y) % 5]);
    QImage white(5, 3, QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter(&white).drawImage(0, 0, image);

    for (const char* name : {"alpha.png", "alpha.webp", "alpha.tiff"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        QImageWriter writer(QString::fromStdString(path));
        writer.setQuality(100); // lossless WebP
        ASSERT_TRUE(writer.write(image));
        const Bitmap picture = loadPictureFile(path);
        ASSERT_EQ(picture.width(), 5);
        EXPECT_EQ(picture.pixel(0, 0), kWhite);
        EXPECT_EQ(picture.pixel(1, 0), rgb(200, 10, 90));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int shift : {0, 8, 16}) // Qt rounds its own way
                    EXPECT_NEAR(int(picture.pixel(x, y) >> shift & 0xFF),
                                int(white.pixel(x, y) >> shift & 0xFF), 1)
                        << x << "," << y;
    }
}

// ---------------------------------------------------------------------------
// Limits and failures

// The size in the file decides, before Qt allocates or decodes anything:
// the bomb has the data of one row.
TEST(QtPictureLimits, PictureStatedPastThePixelLimitIsOutOfMemoryAtOnce) {
    TempFolder dir;
    const std::pair<uint32_t, uint32_t> sizes[] = {{60000, 60000}, {16385, 16384}, {300000, 1000}};
    for (const auto& [width, height] : sizes) {
        const std::string path = dir.file("bomb.png");
        test::writeBytes(path, test::pngStating(width, height));
        EXPECT_EQ(errorOf(path), kOutOfMemory) << width << " x " << height;
        try {
            decodePreview(path, 200, 200);
            ADD_FAILURE() << "the preview took it";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), kOutOfMemory);
        }
    }
}

// A GIF's picture is as large as its screen, or its first frame where that
// reaches further or the screen has a side of 0, whatever size Qt tells
// before decoding: past the limit it is refused before Qt fills it, in a
// file of any name.
TEST(QtPictureLimits, GifPastThePixelLimitIsOutOfMemoryAtOnce) {
    TempFolder dir;
    struct Case {
        uint16_t screenWidth, screenHeight, frameWidth, frameHeight;
    };
    const Case cases[] = {
        {65535, 65535, 1, 1}, {40000, 30000, 1, 1}, {40000, 0, 1, 30000}, {0, 0, 40000, 30000}};
    for (const Case& c : cases)
        for (const char* name : {"bomb.gif", "bomb.png"}) {
            const std::string path = dir.file(name);
            test::writeBytes(path, gif(c.screenWidth, c.screenHeight, c.frameWidth, c.frameHeight));
            EXPECT_EQ(errorOf(path), kOutOfMemory)
                << c.screenWidth << " x " << c.screenHeight << ", frame " << c.frameWidth << " x "
                << c.frameHeight << ", " << name;
        }
}

// Qt's reader on its own refuses pictures of more than a few dozen
// megapixels; within the game's limit they load.
TEST(QtPictureLimits, PictureWithinTheGamesLimitLoadsPastQtsDefaultLimit) {
    TempFolder dir;
    const std::string path = dir.file("wide.png");
    QImage image(9000, 4000, QImage::Format_RGB32); // 144 MB of pixels
    image.fill(qRgb(12, 34, 56));
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    const Bitmap picture = loadPictureFile(path);
    EXPECT_EQ(picture.width(), 9000);
    EXPECT_EQ(picture.pixel(8999, 3999), rgb(12, 34, 56));
}

// Any other failure carries the reason Qt's reader gives for it, reading the
// same bytes as the format the name says.
TEST(QtPictureLimits, OtherFailuresCarryQtsReason) {
    TempFolder dir;
    const std::vector<uint8_t> png = test::pngStating(40, 30); // one row of data
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"empty.png", {}},
        {"text.gif", {'n', 'o', 't', ' ', 'a', ' ', 'G', 'I', 'F'}},
        {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
        {"header.webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}},
    };
    for (const auto& [name, bytes] : files) {
        const std::string path = dir.file(name);
        test::writeBytes(path, bytes);
        QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        QBuffer file(&data);
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file, QFileInfo(QString::fromStdString(path)).suffix().toLatin1());
        ASSERT_TRUE(reader.read().isNull()) << name;
        const std::string reason = reader.errorString().toStdString();
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(errorOf(path), reason) << name;
    }
    EXPECT_EQ(errorOf(dir.file("missing.png")), "Cannot open file " + dir.file("missing.png"));
}

} // namespace
} // namespace zuv
