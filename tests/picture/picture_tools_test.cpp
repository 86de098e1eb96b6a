// SPDX-License-Identifier: GPL-3.0-or-later
// The developer tools that deal in pictures: picture-dump, which shows what
// the game's loader makes of a file, and make-pictures, which draws the
// sample pictures that ship beside the game.
#include "ExifTestFiles.h"
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/JpegDecoder.h"
#include "picture/PictureFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <set>
#include <string>

namespace zuv {
namespace {

using test::bytesOf;
using test::quoted;
using test::run;
using test::TempFolder;

const std::string kPictureDump = std::string(ZUV_TOOLS_DIR) + "/picture-dump";
const std::string kMakePictures = std::string(ZUV_TOOLS_DIR) + "/make-pictures";

std::string textOf(const std::string& path) {
    const std::vector<uint8_t> bytes = bytesOf(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs picture-dump on `file`; its exit code, stdout and stderr.
struct DumpResult {
    int exitCode;
    std::vector<uint8_t> out;
    std::string err;
};
DumpResult pictureDump(const TempFolder& dir, const std::string& file) {
    const std::string out = dir.file("dump.out"), err = dir.file("dump.err");
    const int rc =
        run(quoted(kPictureDump) + " " + quoted(file) + " >" + quoted(out) + " 2>" + quoted(err));
    return {rc, bytesOf(out), textOf(err)};
}

class PictureDump : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kPictureDump)) << "build the picture-dump target";
    }
    TempFolder dir;
};

// Same header layout, same rows: the whole output equals djpeg's PPM.
TEST_F(PictureDump, WritesTheSamePpmAsDjpeg) {
    for (const char* options : {"-sample 2x2", "-sample 1x1 -progressive"}) {
        const std::string jpg = test::makeJpeg(dir, "pattern", test::testPattern(123, 77), options);
        const std::string reference = dir.file("reference.ppm");
        ASSERT_EQ(run("djpeg -dct int -rgb -outfile " + quoted(reference) + " " + quoted(jpg)), 0);

        const DumpResult dump = pictureDump(dir, jpg);

        EXPECT_EQ(dump.exitCode, 0) << options;
        EXPECT_EQ(dump.err, "") << options;
        EXPECT_TRUE(dump.out == bytesOf(reference)) << options;
    }
}

// A PNG file and a photo turned by its EXIF block come out as the game
// plays them: the PNG's own pixels, the photo upright.
TEST_F(PictureDump, WritesOtherFormatsAndTurnedPhotosAsTheGameLoadsThem) {
    const std::string ppm = dir.file("pattern.ppm");
    test::writePpm(ppm, test::testPattern(41, 29));
    const std::string png = dir.file("pattern.png");
    ASSERT_EQ(run("convert " + quoted(ppm) + " PNG24:" + quoted(png)), 0);
    const DumpResult fromPng = pictureDump(dir, png);
    EXPECT_EQ(fromPng.exitCode, 0);
    EXPECT_TRUE(fromPng.out == bytesOf(ppm));

    const std::string jpg = test::makeJpeg(dir, "photo", test::testPattern(41, 29), "-sample 2x2");
    const std::string turned = dir.file("turned.jpg");
    test::writeBytes(turned, test::withApp1(bytesOf(jpg), test::orientationBlock(6)));
    const std::string stored = dir.file("stored.ppm");
    const std::string upright = dir.file("upright.ppm");
    ASSERT_EQ(run("djpeg -dct int -rgb -outfile " + quoted(stored) + " " + quoted(jpg)), 0);
    ASSERT_EQ(run("convert " + quoted(stored) + " -rotate 90 " + quoted(upright)), 0);
    const DumpResult fromJpeg = pictureDump(dir, turned);
    EXPECT_EQ(fromJpeg.exitCode, 0);
    EXPECT_TRUE(fromJpeg.out == bytesOf(upright));
}

// A picture of megabytes of PPM, into a file and into a pipe: the same
// bytes as the whole picture's PPM, also for a gray file, whose colours
// djpeg would write as a PGM.
TEST_F(PictureDump, LargeOutputIsTheWholePicturesPpm) {
    for (const char* options : {"-sample 2x2", "-sample 1x1 -progressive", "-grayscale"}) {
        // 3.2 MB of output, 60 strips of 16 rows and a partial one.
        const std::string jpg = test::makeJpeg(dir, "large", test::testPattern(1100, 967), options);
        const std::string reference = dir.file("reference.ppm");
        test::writePpm(reference, decodeJpeg(bytesOf(jpg)));
        const std::string piped = dir.file("piped.ppm"), err = dir.file("piped.err");
        const int pipedRc = run(quoted(kPictureDump) + " " + quoted(jpg) + " 2>" + quoted(err) +
                                " | cat >" + quoted(piped));

        const DumpResult dump = pictureDump(dir, jpg);

        EXPECT_EQ(dump.exitCode, 0) << options;
        EXPECT_EQ(dump.err, "") << options;
        EXPECT_TRUE(dump.out == bytesOf(reference)) << options;
        EXPECT_EQ(pipedRc, 0) << options;
        EXPECT_EQ(textOf(err), "") << options;
        EXPECT_TRUE(bytesOf(piped) == bytesOf(reference)) << options;
    }
}

// A file the game can't load: exit 1, the error report's text on stderr
// and nothing on stdout.
TEST_F(PictureDump, BadFileExitsWithTheErrorReportText) {
    const std::string notJpeg = dir.file("garbage.jpg");
    test::writeBytes(notJpeg, {'h', 'e', 'l', 'l', 'o'});
    const std::string empty = dir.file("empty.jpg");
    test::writeBytes(empty, {});
    const std::string missing = dir.file("missing.jpg");
    const struct {
        std::string file, message;
    } cases[] = {
        {notJpeg, "JPEG error #" + std::to_string(JERR_NO_SOI) + ".\n"},
        {empty, "JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + ".\n"},
        {missing, "Cannot open file " + missing + ".\n"},
    };
    for (const auto& c : cases) {
        const DumpResult dump = pictureDump(dir, c.file);
        EXPECT_EQ(dump.exitCode, 1) << c.file;
        EXPECT_EQ(dump.err, c.message);
        EXPECT_TRUE(dump.out.empty()) << c.file;
    }
}

// Each kind of name reaches the reader the game's load picks, with its
// pixels or its error.
TEST_F(PictureDump, EveryNameGoesToTheReaderTheGamePicks) {
    const std::string ppm = dir.file("pattern.ppm");
    test::writePpm(ppm, test::testPattern(23, 17));
    const std::string bmp = dir.file("pattern.bmp");
    ASSERT_EQ(run("convert " + quoted(ppm) + " BMP3:" + quoted(bmp)), 0);
    const std::vector<uint8_t> bmpBytes = bytesOf(bmp);
    std::vector<std::string> files;
    for (const char* name : {"upper.BMP", "device.dib", "no-extension", "bitmap.png"}) {
        files.push_back(dir.file(name));
        test::writeBytes(files.back(), bmpBytes);
    }
    const std::string png = dir.file("pattern.png");
    ASSERT_EQ(run("convert " + quoted(ppm) + " PNG24:" + quoted(png)), 0);
    files.push_back(png);
    const std::string print = dir.file("print.jpg"); // CMYK, as print shops have them
    ASSERT_EQ(run("convert " + quoted(ppm) + " -colorspace CMYK " + quoted(print)), 0);
    files.push_back(print);

    for (const std::string& file : files) {
        std::string message;
        Bitmap picture;
        try {
            picture = loadPictureFile(file);
        } catch (const std::exception& e) {
            message = e.what();
        }
        const DumpResult dump = pictureDump(dir, file);

        if (message.empty()) {
            const std::string expected = dir.file("expected.ppm");
            test::writePpm(expected, picture);
            EXPECT_EQ(dump.exitCode, 0) << file;
            EXPECT_EQ(dump.err, "") << file;
            EXPECT_TRUE(dump.out == bytesOf(expected)) << file;
        } else {
            EXPECT_EQ(dump.exitCode, 1) << file;
            // Qt's PNG plugin may have its say first.
            EXPECT_TRUE(dump.err.ends_with(errorReportText(message) + "\n")) << dump.err;
        }
    }
}

// The 24-bit bitmap as make-pictures writes it: its header fields checked
// one by one, its pixels read bottom-up.
Bitmap readOwnBmp(const std::vector<uint8_t>& f) {
    auto u32 = [&](std::size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
               uint32_t(f[at + 3]) << 24;
    };
    auto u16 = [&](std::size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8; };
    EXPECT_GE(f.size(), 54u);
    if (f.size() < 54)
        return Bitmap();
    const uint32_t w = u32(18), h = u32(22), stride = (w * 3 + 3) & ~3u;
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(u32(2), f.size());
    EXPECT_EQ(u32(10), 54u); // pixels right after the headers
    EXPECT_EQ(u32(14), 40u); // BITMAPINFOHEADER
    EXPECT_EQ(u16(26), 1u);  // planes
    EXPECT_EQ(u16(28), 24u); // bits per pixel
    EXPECT_EQ(u32(30), 0u);  // uncompressed
    EXPECT_EQ(f.size(), 54u + std::size_t(stride) * h);
    if (f.size() != 54u + std::size_t(stride) * h)
        return Bitmap();
    Bitmap b = Bitmap::uninitialised(int32_t(w), int32_t(h));
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = &f[54 + std::size_t(h - 1 - y) * stride];
        for (uint32_t x = 0; x < w; ++x, row += 3)
            b.setPixel(int32_t(x), int32_t(y), rgb(row[2], row[1], row[0]));
    }
    return b;
}

double meanChannelDifference(const Bitmap& a, const Bitmap& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixelCount(); ++i)
        for (int shift : {0, 8, 16})
            sum +=
                std::abs(int((a.data()[i] >> shift) & 0xFF) - int((b.data()[i] >> shift) & 0xFF));
    return sum / double(a.pixelCount() * 3);
}

// The smallest difference between any two cells of the game's 15 × 15
// grid, as the mean absolute channel difference over a sample of pixels:
// a small value means two blocks that a player could not tell apart.
double leastCellDifference(const Bitmap& b) {
    const int32_t cw = b.width() / 15, ch = b.height() / 15;
    double least = 1e9;
    for (int i = 0; i < 225; ++i)
        for (int j = i + 1; j < 225; ++j) {
            double sum = 0;
            int n = 0;
            for (int32_t y = 0; y < ch; y += 3)
                for (int32_t x = 0; x < cw; x += 3, ++n) {
                    const Rgb p = b.pixel(i % 15 * cw + x, i / 15 * ch + y);
                    const Rgb q = b.pixel(j % 15 * cw + x, j / 15 * ch + y);
                    for (int shift : {0, 8, 16})
                        sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                }
            least = std::min(least, sum / (3.0 * n));
        }
    return least;
}

class MakePictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kMakePictures)) << "build the make-pictures target";
        ASSERT_EQ(run(quoted(kMakePictures) + " " + quoted(dir.file(""))), 0);
    }
    TempFolder dir;
};

TEST_F(MakePictures, DrawsColourfulPicturesWithDistinctCells) {
    for (const char* name : {"zuvendel.jpg", "taj.jpg"}) {
        const Bitmap picture = decodeJpeg(bytesOf(dir.file(name)));
        EXPECT_EQ(picture.width(), 800) << name;
        EXPECT_EQ(picture.height(), 600) << name;
        EXPECT_GT(std::set<Rgb>(picture.data(), picture.data() + picture.pixelCount()).size(),
                  20000u)
            << name;
        EXPECT_GT(leastCellDifference(picture), 2.0) << name;
    }
}

// The bitmap is the same picture as the JPEG, without its losses.
TEST_F(MakePictures, BitmapHoldsTheSamePicture) {
    const Bitmap jpeg = decodeJpeg(bytesOf(dir.file("zuvendel.jpg")));
    const Bitmap bmp = readOwnBmp(bytesOf(dir.file("zuvendel.bmp")));
    ASSERT_EQ(bmp.width(), jpeg.width());
    ASSERT_EQ(bmp.height(), jpeg.height());
    EXPECT_LT(meanChannelDifference(bmp, jpeg), 6.0);
}

// The copies beside the game are the tool's, made anew when it changes.
TEST_F(MakePictures, PicturesBesideTheGameAreCurrent) {
    for (const char* name : {"zuvendel.jpg", "zuvendel.bmp", "taj.jpg"}) {
        const std::string shipped = std::string(ZUV_BIN_DIR) + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(shipped)) << "build the pictures target: " << shipped;
        EXPECT_TRUE(bytesOf(shipped) == bytesOf(dir.file(name))) << name;
    }
}

TEST(MakePicturesErrors, UnwritableFolderFails) {
    TempFolder dir;
    const std::string nowhere = dir.file("no/such/folder");
    EXPECT_EQ(run(quoted(kMakePictures) + " " + quoted(nowhere) + " 2>/dev/null"), 1);
}

} // namespace
} // namespace zuv
