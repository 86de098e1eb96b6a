// SPDX-License-Identifier: GPL-3.0-or-later
// The game's two copies of a picture made in one pass: the same pixels as
// the picture read whole and copied, for every path a file takes, and
// nothing kept when the file fails after its rows have begun.
#include "BmpWriter.h"
#include "ExifTestFiles.h"
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/PictureCopies.h"
#include "picture/PictureFile.h"
#include "support/BmpFile.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace zuv;
using namespace zuv::test;

namespace {

struct CopiesCase {
    const char* name;
    // Writes the file into the folder; returns its path.
    std::function<std::string(const TempFolder&)> make;
    int screenBits;
    bool rows; // decoded row by row, not read whole
    friend void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }
};

const Bitmap& pattern() {
    static const Bitmap b = testPattern(301, 203);
    return b;
}

// Large enough (8.8 MB a copy) for both copies' pages to be mapped in on
// another core ahead of the rows.
const Bitmap& largePattern() {
    static const Bitmap b = testPattern(2200, 1003);
    return b;
}

std::vector<Rgb> greys() {
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(rgb(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)));
    return palette;
}

// An 8-bit bitmap 37 pixels wide (rows padded to 40 bytes) and 41 rows high
// (a partial last strip), stored top-down for a negative height.
std::string greyBmp(const TempFolder& dir, int32_t height) {
    const int32_t rows = height < 0 ? -height : height;
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < 40; ++x)
            pixels.push_back(uint8_t(x * 7 + y * 13));
    const std::string path = dir.file("grey.bmp");
    writeBytes(path, BmpFile()
                         .size(37, height)
                         .bits(8)
                         .withPalette(greys())
                         .withPixels(std::move(pixels))
                         .write());
    return path;
}

std::string jpeg(const TempFolder& dir, const char* options) {
    return makeJpeg(dir, "pattern", pattern(), options);
}

const CopiesCase kCopiesCases[] = {
    {"Jpeg420", [](const TempFolder& d) { return jpeg(d, "-sample 2x2"); }, 24, true},
    {"Jpeg444", [](const TempFolder& d) { return jpeg(d, "-sample 1x1"); }, 24, true},
    {"Gray", [](const TempFolder& d) { return jpeg(d, "-grayscale"); }, 24, true},
    {"Jpeg420On8BitScreen", [](const TempFolder& d) { return jpeg(d, "-sample 2x2"); }, 8, true},
    {"TurnedByExif",
     [](const TempFolder& d) {
         const std::string path = d.file("turned.jpg");
         writeBytes(path, withApp1(bytesOf(jpeg(d, "-sample 2x2")), orientationBlock(6)));
         return path;
     },
     24, false},
    {"Bmp24BottomUp",
     [](const TempFolder& d) {
         const std::string path = d.file("pattern.bmp");
         writeBytes(path, bmp24(pattern()));
         return path;
     },
     24, true},
    {"Jpeg420Large",
     [](const TempFolder& d) { return makeJpeg(d, "large", largePattern(), "-sample 2x2"); }, 24,
     true},
    {"Bmp24Large",
     [](const TempFolder& d) {
         const std::string path = d.file("large.bmp");
         writeBytes(path, bmp24(largePattern()));
         return path;
     },
     24, true},
    {"Bmp8TopDownPadded", [](const TempFolder& d) { return greyBmp(d, -41); }, 24, true},
    {"Bmp8BottomUpPadded", [](const TempFolder& d) { return greyBmp(d, 41); }, 24, true},
    {"Bmp8RunLength",
     [](const TempFolder& d) {
         const std::string path = d.file("rle.bmp");
         writeBytes(path, BmpFile()
                              .size(4, 2)
                              .bits(8)
                              .compress(1)
                              .withPalette(greys())
                              .withPixels({4, 5, 0, 0, 4, 9, 0, 1})
                              .write());
         return path;
     },
     24, false},
};

// Notes whether the reader began handing over rows, rather than the picture
// whole.
struct BeginSink : PictureCopiesSink {
    bool begun = false;
    void begin(int32_t width, int32_t height) override {
        begun = true;
        PictureCopiesSink::begin(width, height);
    }
};

class PictureCopiesLoad : public ::testing::TestWithParam<CopiesCase> {};

TEST_P(PictureCopiesLoad, BothCopiesEqualThePictureReadWhole) {
    const CopiesCase& c = GetParam();
    TempFolder dir;
    const std::string path = c.make(dir);
    const Bitmap whole = loadPictureFile(path, c.screenBits);

    const PictureCopies copies = loadPictureCopies(path, c.screenBits);

    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(copies.source == whole);
    EXPECT_TRUE(copies.canvas == whole);
    EXPECT_NE(copies.source.data(), copies.canvas.data());
    BeginSink sink;
    loadPictureFile(path, ReadOptions{c.screenBits}, sink);
    EXPECT_EQ(sink.begun, c.rows);
    const PictureCopies viaRows = sink.take();
    EXPECT_TRUE(viaRows.source == whole);
    EXPECT_TRUE(viaRows.canvas == whole);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureCopiesLoad, ::testing::ValuesIn(kCopiesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose error comes after its rows have begun: the load throws
// loadPictureFile's error and hands back nothing, also for a large picture.
TEST(PictureCopiesErrors, AFileFailingAfterItsRowsThrowsAsTheWholeRead) {
    TempFolder dir;
    for (const Bitmap* picture : {&pattern(), &largePattern()}) {
        const std::vector<uint8_t> bad =
            failingAfterRows(bytesOf(makeJpeg(dir, "pattern", *picture, "-sample 2x2")));
        const std::string path = dir.file("bad.jpg");
        writeBytes(path, bad);

        const auto errorOf = [](const std::function<void()>& load) {
            try {
                load();
            } catch (const Error& e) {
                return std::string(e.what());
            }
            return std::string();
        };
        for (int screenBits : {24, 8}) {
            BeginSink sink;
            const std::string rowsError =
                errorOf([&] { loadPictureFile(path, ReadOptions{screenBits}, sink); });
            EXPECT_TRUE(sink.begun) << screenBits;
            const std::string wholeError = errorOf([&] { loadPictureFile(path, screenBits); });
            EXPECT_EQ(rowsError, wholeError) << screenBits;
            EXPECT_EQ(rowsError.rfind("JPEG error #", 0), 0u) << rowsError;
            EXPECT_EQ(errorOf([&] { loadPictureCopies(path, screenBits); }), wholeError);
        }
    }
}

// A bitmap that readBmp refuses is refused by the rows' reader with the
// same message before the sink hears of it.
TEST(PictureCopiesErrors, ABitmapRefusedIsRefusedBeforeAnyRow) {
    TempFolder dir;
    const std::vector<uint8_t> bmp = bmp24(pattern());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 200)},
        {"text", {'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'}},
        {"no pixels", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 54)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".bmp");
        writeBytes(path, c.bytes);
        std::string wholeError, rowsError;
        try {
            loadPictureFile(path);
        } catch (const Error& e) {
            wholeError = e.what();
        }
        BeginSink sink;
        try {
            loadPictureFile(path, ReadOptions{}, sink);
        } catch (const Error& e) {
            rowsError = e.what();
        }
        EXPECT_NE(wholeError, "") << c.name;
        EXPECT_EQ(rowsError, wholeError) << c.name;
        EXPECT_FALSE(sink.begun) << c.name;
    }
}

} // namespace

namespace {
// The resident memory from /proc/self/smaps_rollup, in kB.
long residentKb() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    long kb = 0;
    while (rollup >> key)
        if (key == "Rss:" && rollup >> kb)
            return kb;
    return -1;
}
} // namespace

// Loads one after another, each freeing the last one's copies: what they
// freed goes back to the system at once, so that no more than the copies in
// use stay resident.
TEST(PictureCopiesRelease, ReplacedCopiesGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
    constexpr long kCopyKb = 4096L * 2048 * 4 / 1024; // 32 MiB
    const long before = residentKb();
    ASSERT_GE(before, 0) << "no smaps_rollup";
    PictureCopies copies;
    for (int load = 0; load < 6; ++load)
        copies = {Bitmap::filled(4096, 2048, kWhite), Bitmap::filled(4096, 2048, kBlack)};
    const long now = residentKb();
    EXPECT_LE(now - before, 2 * kCopyKb + kCopyKb / 2)
        << "resident " << before << " kB, then " << now << " kB";
}
