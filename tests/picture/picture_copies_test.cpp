// The game's two copies of a picture made in one pass: the same pixels as
// the picture read whole and copied, for every path a file takes, and
// nothing kept when the file fails after its rows have begun.
#include "ExifTestFiles.h"
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/PictureCopies.h"
#include "picture/PictureFile.h"
#include "support/BmpFile.h"

#include <functional>
#include <gtest/gtest.h>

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
    {"Bmp",
     [](const TempFolder& d) {
         const std::string path = d.file("pattern.bmp");
         writeBytes(path, bmp24(pattern()));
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
    EXPECT_EQ(loadJpegFileRows(path, sink, c.screenBits), c.rows);
    EXPECT_EQ(sink.begun, c.rows);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureCopiesLoad, ::testing::ValuesIn(kCopiesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose error comes after its rows have begun: the load throws
// loadPictureFile's error and hands back nothing.
TEST(PictureCopiesErrors, AFileFailingAfterItsRowsThrowsAsTheWholeRead) {
    TempFolder dir;
    const std::vector<uint8_t> bad = failingAfterRows(bytesOf(jpeg(dir, "-sample 2x2")));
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
        const std::string rowsError = errorOf([&] { loadJpegFileRows(path, sink, screenBits); });
        EXPECT_TRUE(sink.begun) << screenBits;
        const std::string wholeError = errorOf([&] { loadPictureFile(path, screenBits); });
        EXPECT_EQ(rowsError, wholeError) << screenBits;
        EXPECT_EQ(rowsError.rfind("JPEG error #", 0), 0u) << rowsError;
        EXPECT_EQ(errorOf([&] { loadPictureCopies(path, screenBits); }), wholeError);
    }
}

} // namespace
