// SPDX-License-Identifier: GPL-3.0-or-later
// Photos come out upright: the EXIF orientation of a JPEG file turns the
// decoded picture, checked against libjpeg-turbo's jpegtran and against
// ImageMagick's turns of djpeg's picture; a damaged block turns nothing.

#include "ExifTestFiles.h"
#include "JpegTestFiles.h"
#include "picture/JpegDecoder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zuv {
namespace {

using test::bytesOf;
using test::run;
using test::samePixels;
using test::TempFolder;
using test::withApp1;

// 5 × 3 blocks of 8 × 8 pixels, each of one colour of its own. A flat block
// decodes to exactly its colour however it is turned, so jpegtran's
// lossless turn of the coded blocks and a turn of the decoded pixels give the
// same picture, pixel for pixel; distinct blocks show any wrong placement.
Bitmap flatBlocks() {
    Bitmap b = Bitmap::uninitialised(40, 24);
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            const int bx = x / 8, by = y / 8;
            b.setPixel(x, y,
                       rgb(uint8_t(30 + 50 * bx), uint8_t(40 + 80 * by),
                           uint8_t(200 - 12 * (bx + 5 * by))));
        }
    return b;
}

std::string orientationName(const ::testing::TestParamInfo<int>& info) {
    return "Orientation" + std::to_string(info.param);
}

class TurnedLikeJpegtran : public ::testing::TestWithParam<int> {};

TEST_P(TurnedLikeJpegtran, PixelForPixel) {
    const int orientation = GetParam();
    TempFolder dir;
    const std::string jpg = test::makeJpeg(dir, "blocks", flatBlocks(), "-quality 90 -sample 1x1");
    std::string upright = jpg;
    if (orientation != 1) {
        upright = dir.file("upright.jpg");
        ASSERT_EQ(run(std::string("jpegtran -perfect ") + test::jpegtranFor(orientation) +
                      " -outfile " + test::quoted(upright) + " " + test::quoted(jpg)),
                  0);
    }
    const Bitmap picture =
        decodeJpeg(withApp1(bytesOf(jpg), test::orientationBlock(uint16_t(orientation))));
    EXPECT_TRUE(samePixels(picture, test::djpeg(dir, upright, "-dct int -rgb")));
}

INSTANTIATE_TEST_SUITE_P(Exif, TurnedLikeJpegtran, ::testing::Range(1, 9), orientationName);

// Every output of the decoder is turned, the quantised ones included: the
// reference is djpeg's picture of the stored file, turned by ImageMagick.
struct DecoderPath {
    const char* name;
    const char* cjpeg;
    int screenBits;
    const char* djpeg;
};
const DecoderPath kPaths[] = {
    {"Colour", "-quality 90 -sample 2x2", 24, "-dct int -rgb"},
    {"Grayscale", "-quality 90 -grayscale", 24, "-dct int -grayscale -colors 236"},
    {"ColourOn8BitScreen", "-quality 90 -sample 2x2", 8, "-dct int -colors 236"},
};
void PrintTo(const DecoderPath& path, std::ostream* os) {
    *os << path.name;
}

class TurnedLikeTheStoredPicture : public ::testing::TestWithParam<std::tuple<DecoderPath, int>> {};

TEST_P(TurnedLikeTheStoredPicture, OnEveryDecoderPath) {
    const auto& [path, orientation] = GetParam();
    TempFolder dir;
    // Odd sizes: partial blocks at the borders, and a picture that is
    // wider than high.
    const std::string jpg = test::makeJpeg(dir, "pattern", test::testPattern(67, 45), path.cjpeg);
    const std::string stored = dir.file("stored.pnm");
    const std::string turned = dir.file("turned.ppm");
    ASSERT_EQ(run(std::string("djpeg ") + path.djpeg + " -outfile " + test::quoted(stored) + " " +
                  test::quoted(jpg)),
              0);
    ASSERT_EQ(run(std::string("convert ") + test::quoted(stored) + " " +
                  test::convertFor(orientation) + " -depth 8 " + test::quoted(turned)),
              0);
    const Bitmap picture = decodeJpeg(
        withApp1(bytesOf(jpg), test::orientationBlock(uint16_t(orientation))), path.screenBits);
    EXPECT_TRUE(samePixels(picture, test::readPnm(turned)));
}

INSTANTIATE_TEST_SUITE_P(Exif, TurnedLikeTheStoredPicture,
                         ::testing::Combine(::testing::ValuesIn(kPaths), ::testing::Range(2, 9)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Orientation" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The open dialog's quick look turns the picture too.
TEST(Exif, ReducedDecodingIsTurnedToo) {
    TempFolder dir;
    const std::vector<uint8_t> jpg =
        bytesOf(test::makeJpeg(dir, "pattern", test::testPattern(301, 203), "-sample 2x2"));
    const std::string stored = dir.file("stored.ppm");
    const std::string turned = dir.file("turned.ppm");
    test::writePpm(stored, decodeJpegReduced(jpg, 60, 60));
    ASSERT_EQ(run("convert " + test::quoted(stored) + " -rotate 90 " + test::quoted(turned)), 0);
    PictureSize fullSize;
    const Bitmap reduced =
        decodeJpegReduced(withApp1(jpg, test::orientationBlock(6)), 60, 60, &fullSize);
    EXPECT_EQ(reduced.width(), 51); // 203 / 4, rounded up
    EXPECT_TRUE(samePixels(reduced, test::readPnm(turned)));
    // The size under the preview is the upright picture's.
    EXPECT_EQ(fullSize.width, 203);
    EXPECT_EQ(fullSize.height, 301);
}

// Where the block sits and which byte order it has don't matter; the first
// EXIF block counts, and other APP1 segments are passed over.
TEST(Exif, FirstExifBlockCountsWhereverItIs) {
    TempFolder dir;
    const std::vector<uint8_t> jpg =
        bytesOf(test::makeJpeg(dir, "pattern", test::testPattern(30, 20), "-sample 2x2"));
    const Bitmap turned = decodeJpeg(withApp1(jpg, test::orientationBlock(6)));
    ASSERT_EQ(turned.width(), 20);

    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    std::vector<uint8_t> xmpBlock(xmp.begin(), xmp.end());
    xmpBlock.push_back(0);
    const std::string packet = "<x:xmpmeta><tiff:Orientation>3</tiff:Orientation></x:xmpmeta>";
    xmpBlock.insert(xmpBlock.end(), packet.begin(), packet.end());
    ASSERT_EQ(jpg[2], 0xFF);
    ASSERT_EQ(jpg[3], 0xE0); // cjpeg's JFIF segment
    const std::size_t afterJfif = 4 + (std::size_t(jpg[4]) << 8 | jpg[5]);

    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"big-endian", withApp1(jpg, test::orientationBlock(6, true))},
        {"after the JFIF segment", withApp1(jpg, test::orientationBlock(6), afterJfif)},
        {"before a second EXIF block",
         withApp1(withApp1(jpg, test::orientationBlock(3)), test::orientationBlock(6))},
        {"after an XMP block", withApp1(withApp1(jpg, test::orientationBlock(6)), xmpBlock)},
    };
    for (const auto& [what, file] : files)
        EXPECT_EQ(decodeJpeg(file), turned) << what;
}

// What leaves the picture as stored: no tag, the value 1, a value outside
// 1 … 8, and every kind of damage. None of them is an error.
struct StoredCase {
    const char* name;
    std::vector<uint8_t> block;
};
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<uint8_t> patched(std::vector<uint8_t> block, std::size_t at,
                             std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), block.begin() + std::ptrdiff_t(at));
    return block;
}

std::vector<StoredCase> storedCases() {
    using test::exifBlock;
    using test::kLong;
    using test::kOrientationTag;
    using test::kShort;
    using test::orientationBlock;
    std::vector<uint8_t> cut = orientationBlock(6);
    cut.resize(6 + 8 + 2 + 6); // into the entry's type
    return {
        {"NoOrientationTag", exifBlock({{0x0100, kLong, 1, 40}})},
        {"ValueOne", orientationBlock(1)},
        {"ValueZero", orientationBlock(0)},
        {"ValueNine", orientationBlock(9)},
        {"ValueAsLong", exifBlock({{kOrientationTag, kLong, 1, 6}})},
        {"NoValue", exifBlock({{kOrientationTag, kShort, 0, 6}})},
        {"OnlyTheThumbnailsDirectory", exifBlock({}, false, {{kOrientationTag, kShort, 1, 6}})},
        {"HeaderOnly", {'E', 'x', 'i', 'f', 0, 0}},
        {"CutInTheEntry", cut},
        {"UnknownByteOrder", patched(orientationBlock(6), 6, {'X', 'X'})},
        {"DirectoryPastTheBlock", patched(orientationBlock(6), 10, {0xF0, 0xFF, 0, 0})},
        {"DirectoryInTheHeader", patched(orientationBlock(6), 10, {2, 0, 0, 0})},
    };
}

class StaysAsStored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StaysAsStored, WithoutAnError) {
    TempFolder dir;
    const std::vector<uint8_t> jpg =
        bytesOf(test::makeJpeg(dir, "pattern", test::testPattern(30, 20), "-sample 2x2"));
    const std::vector<uint8_t> file = withApp1(jpg, GetParam().block);
    EXPECT_EQ(decodeJpeg(file), decodeJpeg(jpg));
    EXPECT_EQ(decodeJpeg(file, 8), decodeJpeg(jpg, 8));
}

INSTANTIATE_TEST_SUITE_P(Exif, StaysAsStored, ::testing::ValuesIn(storedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zuv
