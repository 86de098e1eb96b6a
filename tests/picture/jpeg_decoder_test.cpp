// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/JpegDecoder.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zuv {
namespace {

using test::bytesOf;
using test::djpeg;
using test::makeJpeg;
using test::samePixels;
using test::TempFolder;
using test::testPattern;

std::string jpegError(int code) {
    return "JPEG error #" + std::to_string(code);
}

// The message of the zuv::Error that decoding throws, or "" when it succeeds.
std::string errorOf(const std::vector<uint8_t>& file, int screenBits = 24) {
    try {
        decodeJpeg(file, screenBits);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

std::size_t distinctColours(const Bitmap& b) {
    return std::set<Rgb>(b.data(), b.data() + b.pixelCount()).size();
}

// One way of making a file and the djpeg options that decode it the way the
// game must: RGB at full depth, the default quantiser for gray files and for
// screens of 8 bits or less.
struct DjpegCase {
    const char* name;
    const char* cjpeg;
    int screenBits;
    const char* djpeg;
};
// GoogleTest names a case by this instead of dumping its bytes.
void PrintTo(const DjpegCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kRgb = "-dct int -rgb";
constexpr const char* kGray = "-dct int -grayscale -colors 236";
constexpr const char* kQuantised = "-dct int -colors 236";

const DjpegCase kDjpegCases[] = {
    {"Baseline444", "-quality 90 -sample 1x1", 24, kRgb},
    {"Subsampled420", "-quality 90 -sample 2x2", 24, kRgb},
    {"Subsampled422", "-quality 75 -sample 2x1", 24, kRgb},
    {"Progressive420", "-quality 90 -progressive", 24, kRgb},
    {"Grayscale", "-quality 90 -grayscale", 24, kGray},
    {"GrayscaleOn8BitScreen", "-quality 90 -grayscale -progressive", 8, kGray},
    {"ColourOn8BitScreen", "-quality 90 -sample 2x2", 8, kQuantised},
    {"ProgressiveOn8BitScreen", "-quality 80 -sample 1x1 -progressive", 8, kQuantised},
};

struct Size {
    int32_t width, height;
};
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}
const Size kSizes[] = {{67, 45}, {9, 7}, {301, 203}};

class MatchesDjpeg : public ::testing::TestWithParam<std::tuple<DjpegCase, Size>> {};

TEST_P(MatchesDjpeg, PixelForPixel) {
    const auto& [c, size] = GetParam();
    TempFolder dir;
    const std::string jpg = makeJpeg(dir, "pattern", testPattern(size.width, size.height), c.cjpeg);
    const test::Pnm reference = djpeg(dir, jpg, c.djpeg);

    const Bitmap picture = decodeJpeg(bytesOf(jpg), c.screenBits);

    EXPECT_TRUE(samePixels(picture, reference)); // alpha included: always 0xFF
    if (c.djpeg != kRgb) {
        EXPECT_LE(distinctColours(picture), 236u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MatchesDjpeg,
                         ::testing::Combine(::testing::ValuesIn(kDjpegCases),
                                            ::testing::ValuesIn(kSizes)),
                         [](const auto& info) {
                             const Size s = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(s.width) + "x" + std::to_string(s.height);
                         });

// Takes the rows decodeJpeg hands over into a picture of its own, each
// strip through a buffer of its own, and notes any strip out of turn.
struct CollectingSink : RowSink {
    Bitmap picture;
    std::vector<Rgb> strip;
    int begins = 0;
    int32_t next = 0, asked = -1, askedCount = 0;
    bool inTurn = true;

    void begin(int32_t width, int32_t height) override {
        ++begins;
        picture = Bitmap::uninitialised(width, height);
    }
    Rgb* rowsAt(int32_t first, int32_t count) override {
        inTurn = inTurn && begins == 1 && asked < 0 && first == next && count > 0 &&
                 first + count <= picture.height();
        asked = first;
        askedCount = count;
        strip.assign(std::size_t(picture.width()) * std::size_t(count), 0);
        return strip.data();
    }
    void rowsDone(int32_t first, int32_t count) override {
        inTurn = inTurn && first == asked && count > 0 && count <= askedCount;
        std::copy_n(strip.data(), std::size_t(picture.width()) * std::size_t(count),
                    picture.row(first));
        next = first + count;
        asked = -1;
    }
};

class RowsAsDecoded : public ::testing::TestWithParam<std::tuple<DjpegCase, Size>> {};

// Every kind of file and screen, heights that end in a partial strip: the
// rows come top-down, once each, and make decodeJpeg's picture.
TEST_P(RowsAsDecoded, MakeDecodeJpegsPicture) {
    const auto& [c, size] = GetParam();
    TempFolder dir;
    const std::vector<uint8_t> file =
        bytesOf(makeJpeg(dir, "pattern", testPattern(size.width, size.height), c.cjpeg));
    CollectingSink sink;

    decodeJpeg(file, sink, ReadOptions{c.screenBits});

    EXPECT_EQ(sink.begins, 1);
    EXPECT_TRUE(sink.inTurn);
    EXPECT_EQ(sink.next, size.height);
    EXPECT_TRUE(sink.picture == decodeJpeg(file, c.screenBits));
}

INSTANTIATE_TEST_SUITE_P(Files, RowsAsDecoded,
                         ::testing::Combine(::testing::ValuesIn(kDjpegCases),
                                            ::testing::Values(Size{301, 203}, Size{9, 7})),
                         [](const auto& info) {
                             const Size s = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(s.width) + "x" + std::to_string(s.height);
                         });

// What decodeJpeg refuses whole, it refuses into a sink with the same message
// before it hands over anything.
TEST(RowsAsDecodedErrors, SameErrorsBeforeAnyRow) {
    TempFolder dir;
    std::vector<uint8_t> huge = bytesOf(makeJpeg(dir, "small", testPattern(16, 16), "-sample 2x2"));
    test::setFrameSize(huge, 60000, 60000);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"no start of image", {'B', 'M', 0x36, 0x10, 0, 0}},
        {"no header", {0xFF, 0xD8}},
        {"beyond the pixel limit", huge},
    };
    for (const auto& c : cases)
        for (int screenBits : {24, 8}) {
            CollectingSink sink;
            std::string message;
            try {
                decodeJpeg(c.file, sink, ReadOptions{screenBits});
            } catch (const Error& e) {
                message = e.what();
            }
            EXPECT_EQ(message, errorOf(c.file, screenBits)) << c.name;
            EXPECT_NE(message, "") << c.name;
            EXPECT_EQ(sink.begins, 0) << c.name;
        }
}

// A photo-sized picture, large enough that the decoder has its pages mapped
// in on another thread while it writes them.
TEST(JpegDecoder, LargePictureMatchesDjpeg) {
    TempFolder dir;
    const std::string jpg = makeJpeg(dir, "large", testPattern(2400, 1800), "-sample 2x2");
    EXPECT_TRUE(samePixels(decodeJpeg(bytesOf(jpg)), djpeg(dir, jpg, kRgb)));
}

// A truncated file is only warned about: the picture keeps its full size
// and the missing part is filled as the library fills it.
struct TruncatedCase {
    const char* name;
    const char* cjpeg;
    double keep; // fraction of the data after the first scan header left
};
void PrintTo(const TruncatedCase& c, std::ostream* os) {
    *os << c.name;
}
class TruncatedFile : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(TruncatedFile, DecodesLikeDjpeg) {
    const TruncatedCase& c = GetParam();
    TempFolder dir;
    const std::string whole = makeJpeg(dir, "whole", testPattern(301, 203), c.cjpeg);
    std::vector<uint8_t> bytes = bytesOf(whole);
    // Cut within the compressed data: a cut inside the header's tables is
    // a fatal error, not a warning.
    std::size_t firstScan = 2;
    while (firstScan + 1 < bytes.size() &&
           !(bytes[firstScan] == 0xFF && bytes[firstScan + 1] == 0xDA))
        ++firstScan;
    ASSERT_LT(firstScan + 1, bytes.size());
    bytes.resize(firstScan + std::size_t(double(bytes.size() - firstScan) * c.keep));
    const std::string cut = dir.file("cut.jpg");
    test::writeBytes(cut, bytes);

    const Bitmap picture = decodeJpeg(bytes);

    EXPECT_EQ(picture.width(), 301);
    EXPECT_EQ(picture.height(), 203);
    EXPECT_TRUE(samePixels(picture, djpeg(dir, cut, kRgb)));
}

INSTANTIATE_TEST_SUITE_P(Files, TruncatedFile,
                         ::testing::Values(TruncatedCase{"Baseline", "-sample 2x2", 0.5},
                                           TruncatedCase{"Progressive", "-progressive", 0.6},
                                           TruncatedCase{"ProgressiveFirstScan", "-progressive",
                                                         0.15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoderErrors, CarryTheLibraryMessageCode) {
    const std::vector<uint8_t> bmpStart = {'B', 'M', 0x36, 0x10, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
    EXPECT_EQ(errorOf({}), jpegError(JERR_INPUT_EMPTY));
    EXPECT_EQ(errorOf({}, 8), jpegError(JERR_INPUT_EMPTY));
    EXPECT_EQ(errorOf(bmpStart), jpegError(JERR_NO_SOI));
    // A start-of-image marker and then nothing: the header is missing.
    EXPECT_EQ(errorOf({0xFF, 0xD8}), jpegError(JERR_NO_IMAGE));
}

// A header may promise far more pixels than the file holds; the promise is
// refused before anything that large is allocated.
TEST(JpegDecoderErrors, HeaderBeyondThePixelLimitIsOutOfMemory) {
    TempFolder dir;
    for (const char* options : {"-sample 2x2", "-progressive", "-grayscale"}) {
        std::vector<uint8_t> jpg = bytesOf(makeJpeg(dir, "small", testPattern(16, 16), options));
        test::setFrameSize(jpg, 60000, 60000);
        EXPECT_EQ(errorOf(jpg), kOutOfMemory) << options;
        EXPECT_EQ(errorOf(jpg, 8), kOutOfMemory) << options;
        // The same file with a size the limit allows decodes, so it is the
        // size alone that is refused above.
        test::setFrameSize(jpg, 2000, 1500);
        EXPECT_EQ(errorOf(jpg), "") << options;
    }
}

TEST(JpegDecoderReduced, ShrinksByTheLargestFactorThatStillReachesTheBox) {
    TempFolder dir;
    const std::vector<uint8_t> jpg =
        bytesOf(makeJpeg(dir, "pattern", testPattern(640, 483), "-sample 2x2"));
    struct Box {
        int width, height;
        Size expected;
    };
    const Box boxes[] = {
        {100, 100, {160, 121}},  // 1/8 gives 80 × 61: short of the box both ways
        {80, 100, {80, 61}},     // 1/8 reaches the width
        {200, 61, {80, 61}},     // … or the height
        {81, 62, {160, 121}},    // 1/8 just short both ways
        {321, 242, {320, 242}},  // 1/2 gives 320 × 242: short in width only, enough
        {321, 243, {640, 483}},  // 1/2 short both ways: full size
        {2000, 2000, {640, 483}} // never larger than the file
    };
    for (const Box& box : boxes) {
        const Bitmap b = decodeJpegReduced(jpg, box.width, box.height);
        EXPECT_EQ(b.width(), box.expected.width) << box.width << "x" << box.height;
        EXPECT_EQ(b.height(), box.expected.height) << box.width << "x" << box.height;
    }
}

// The reduced decoding is the library's own scaled decoding, settings as at
// full size.
TEST(JpegDecoderReduced, MatchesDjpegScaled) {
    TempFolder dir;
    for (const char* options : {"-sample 2x2", "-progressive", "-grayscale"}) {
        const std::string jpg = makeJpeg(dir, "pattern", testPattern(301, 203), options);
        const bool gray = std::string(options) == "-grayscale";
        const Bitmap quarter = decodeJpegReduced(bytesOf(jpg), 60, 60);
        EXPECT_TRUE(samePixels(quarter,
                               djpeg(dir, jpg, std::string("-scale 1/4 ") + (gray ? kGray : kRgb))))
            << options;
    }
}

} // namespace
} // namespace zuv
