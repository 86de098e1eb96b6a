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

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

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

// Large enough (8.8 MB a copy) for the source to be copied on a thread of
// its own behind the decoder.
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

// Notes whether the decoder began handing over rows.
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
    EXPECT_EQ(loadPictureFileRows(path, sink, c.screenBits), c.rows);
    EXPECT_EQ(sink.begun, c.rows);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureCopiesLoad, ::testing::ValuesIn(kCopiesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose error comes after its rows have begun: the load throws
// loadPictureFile's error and hands back nothing, also while the large
// picture's copier is at work.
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
                errorOf([&] { loadJpegFileRows(path, sink, screenBits); });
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
            loadPictureFileRows(path, sink);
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
// From /proc/self/smaps_rollup, in kB: the resident memory, and how much of
// it is marked free, for the kernel to take whenever it needs it.
struct Memory {
    long resident = -1;
    long lazyFree = -1;
    long held() const { return resident - lazyFree; }
};
Memory memoryNow() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    Memory m;
    std::string key;
    long kb = 0;
    while (rollup >> key) {
        if (key == "Rss:" && rollup >> kb)
            m.resident = kb;
        else if (key == "LazyFree:" && rollup >> kb)
            m.lazyFree = kb;
    }
    return m;
}
} // namespace

// Loads one after another, each freeing the last one's copies: what they
// freed is soon given back or free for the kernel to take, and at most the
// last two copies' memory stays resident for the next load.
TEST(PictureCopiesRelease, ReplacedCopiesAreSoonFreeForTheSystem) {
    constexpr long kCopyKb = 4096L * 2048 * 4 / 1024; // 32 MiB
    const Memory before = memoryNow();
    ASSERT_GE(before.lazyFree, 0) << "no smaps_rollup";
    for (int load = 0; load < 6; ++load)
        releaseInBackground(
            {Bitmap::filled(4096, 2048, kWhite), Bitmap::filled(4096, 2048, kBlack)});

    const auto settled = [&](const Memory& m) {
        return m.held() - before.held() <= kCopyKb / 2 &&
               m.resident - before.resident <= 2 * kCopyKb + kCopyKb / 2;
    };
    Memory now = memoryNow();
    for (int i = 0; i < 500 && !settled(now); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = memoryNow();
    }
    EXPECT_LE(now.held() - before.held(), kCopyKb / 2)
        << "held " << before.held() << " kB, then " << now.held() << " kB";
    EXPECT_LE(now.resident - before.resident, 2 * kCopyKb + kCopyKb / 2)
        << "resident " << before.resident << " kB, then " << now.resident << " kB";
}
