// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/JpegDecoder.h"
#include "picture/Preview.h"
#include "support/BmpFile.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <string>

namespace zuv {
namespace {

using test::bmp24;
using test::TempFolder;

std::string previewError(const std::string& path) {
    try {
        decodePreview(path, 100, 100);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

struct FitCase {
    int32_t width, height; // of the picture
    int boxWidth, boxHeight;
    int32_t expectedWidth, expectedHeight;
};

const FitCase kFitCases[] = {
    {640, 480, 100, 100, 100, 75},   // width binds
    {640, 480, 200, 50, 67, 50},     // height binds; 66.7 rounds to 67
    {640, 480, 639, 480, 639, 479},  // one pixel too wide
    {640, 480, 640, 480, 640, 480},  // fits exactly
    {640, 480, 2000, 900, 640, 480}, // never enlarged
    {30, 90, 20, 20, 7, 20},         // tall
    {900, 3, 100, 100, 100, 1},      // a sliver keeps at least one row
};

// The preview fits inside the box with the picture's proportions, through
// either reader.
TEST(Preview, FitsTheBoxKeepingTheAspectRatio) {
    TempFolder dir;
    for (const FitCase& c : kFitCases) {
        const Bitmap pattern = test::testPattern(c.width, c.height);
        const std::string jpg = test::makeJpeg(dir, "fit", pattern, "-quality 95");
        const std::string bmp = dir.file("fit.bmp");
        test::writeBytes(bmp, bmp24(pattern));
        for (const std::string& path : {jpg, bmp}) {
            const std::string where =
                path + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight);
            PictureSize size;
            const Bitmap preview = decodePreview(path, c.boxWidth, c.boxHeight, &size);
            EXPECT_EQ(preview.width(), c.expectedWidth) << where;
            EXPECT_EQ(preview.height(), c.expectedHeight) << where;
            // The picture's own size, also where the JPEG was decoded reduced.
            EXPECT_EQ(size.width, c.width) << where;
            EXPECT_EQ(size.height, c.height) << where;
        }
    }
}

// A picture that fits is shown exactly as the game decodes it.
TEST(Preview, PictureThatFitsIsTheGamesOwn) {
    TempFolder dir;
    const std::string jpg = test::makeJpeg(dir, "small", test::testPattern(67, 45), "-sample 2x2");
    EXPECT_EQ(decodePreview(jpg, 67, 45), decodeJpeg(test::bytesOf(jpg)));
}

// Each preview pixel is the rounded mean of the source pixels it covers.
TEST(Preview, AveragesTheSourcePixelsItCovers) {
    TempFolder dir;
    Bitmap source = Bitmap::uninitialised(4, 2);
    const Rgb pixels[2][4] = {{rgb(0, 0, 0), rgb(10, 20, 30), rgb(255, 255, 255), rgb(255, 0, 0)},
                              {rgb(1, 2, 3), rgb(0, 0, 1), rgb(255, 255, 255), rgb(0, 0, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, pixels[y][x]);
    const std::string bmp = dir.file("four.bmp");
    test::writeBytes(bmp, bmp24(source));

    const Bitmap preview = decodePreview(bmp, 2, 2);

    ASSERT_EQ(preview.width(), 2);
    ASSERT_EQ(preview.height(), 1);
    // (0+10+1+0)/4 = 2.75, (0+20+2+0)/4 = 5.5, (0+30+3+1)/4 = 8.5; then
    // (255+255+255+0)/4 = 191.25, (255+0+255+0)/4 = 127.5, (255+0+255+255)/4.
    EXPECT_EQ(preview.pixel(0, 0), rgb(3, 6, 9));
    EXPECT_EQ(preview.pixel(1, 0), rgb(191, 128, 191));
}

// A large photo is decoded reduced and then shrunk: the result keeps the
// colours where they were.
TEST(Preview, LargeJpegKeepsItsColoursInPlace) {
    TempFolder dir;
    const Rgb quadrants[4] = {rgb(220, 30, 30), rgb(30, 200, 40), rgb(20, 40, 210),
                              rgb(240, 240, 240)};
    Bitmap picture = Bitmap::uninitialised(1600, 1200);
    for (int32_t y = 0; y < 1200; ++y)
        for (int32_t x = 0; x < 1600; ++x)
            picture.setPixel(x, y, quadrants[(y >= 600) * 2 + (x >= 800)]);
    const std::string jpg = test::makeJpeg(dir, "quadrants", picture, "-quality 95");

    const Bitmap preview = decodePreview(jpg, 160, 160);

    ASSERT_EQ(preview.width(), 160);
    ASSERT_EQ(preview.height(), 120);
    auto near = [](Rgb a, Rgb b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6)
                return false;
        return true;
    };
    const int32_t at[4][2] = {{20, 20}, {140, 20}, {20, 100}, {140, 100}};
    for (int q = 0; q < 4; ++q)
        EXPECT_PRED2(near, preview.pixel(at[q][0], at[q][1]), quadrants[q]) << "quadrant " << q;
}

// The dialog shows nothing for these; the message is the game's own.
TEST(Preview, BadFileThrowsLikeTheGamesLoading) {
    TempFolder dir;
    const std::string jpg = test::makeJpeg(dir, "good", test::testPattern(20, 20), "");
    const std::vector<uint8_t> jpegBytes = test::bytesOf(jpg);
    const std::string empty = dir.file("empty.jpg");
    test::writeBytes(empty, {});
    const std::string jpeg = dir.file("photo.jfi"); // not a JPEG name: read as a bitmap
    test::writeBytes(jpeg, jpegBytes);
    const std::string jfif = dir.file("photo.Jfif");
    test::writeBytes(jfif, jpegBytes);
    const std::string upper = dir.file("PHOTO.JPG");
    test::writeBytes(upper, jpegBytes);
    const std::string missing = dir.file("missing.jpg");

    EXPECT_EQ(previewError(missing), "Cannot open file " + missing);
    EXPECT_EQ(previewError(empty), "JPEG error #" + std::to_string(JERR_INPUT_EMPTY));
    EXPECT_EQ(previewError(jpeg), "Bitmap image is not valid");
    EXPECT_EQ(previewError(upper), "");
    EXPECT_EQ(previewError(jfif), "");
}

TEST(Preview, EmptyBoxGivesNoPicture) {
    TempFolder dir;
    const std::string jpg = test::makeJpeg(dir, "good", test::testPattern(20, 20), "");
    EXPECT_TRUE(decodePreview(jpg, 0, 100).empty());
    EXPECT_TRUE(decodePreview(jpg, 100, -1).empty());
}

} // namespace
} // namespace zuv
