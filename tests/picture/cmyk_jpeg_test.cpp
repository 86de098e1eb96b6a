// SPDX-License-Identifier: GPL-3.0-or-later
// Print files: CMYK and YCCK JPEGs come out in RGB as Qt's and ImageMagick's
// readers make them, through the load, the preview and the quantiser.
#include "JpegTestFiles.h"
#include "picture/JpegDecoder.h"
#include "picture/PictureFile.h"
#include "picture/Preview.h"

#include <QByteArray>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <set>
#include <string>
#include <vector>

namespace zuv {
namespace {

using test::bytesOf;
using test::TempFolder;

// The ink of channel c (0 … 3: C, M, Y, K) at (x, y), 0 for none: bands of
// every mixture, black light enough to leave the colours visible.
uint8_t ink(int x, int y, int c) {
    const int v[] = {x * 255 / 47, y * 255 / 31, ((x / 6 + y / 4) % 4) * 85, (x + y) % 3 * 40};
    return uint8_t(v[c]);
}

// A 48 x 32 JPEG of ink(), compressed by libjpeg from CMYK samples and stored
// as `stored` (CMYK or YCCK), the samples inverted as Adobe's files keep
// them where `adobe`, and then with Adobe's marker, as libjpeg writes it.
std::vector<uint8_t> printJpeg(J_COLOR_SPACE stored, bool adobe) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 48;
    cinfo.image_height = 32;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int c = 0; c < 4; ++c) // YCCK's colours are otherwise halved each way
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(48 * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < 48; ++x)
            for (int c = 0; c < 4; ++c)
                row[std::size_t(x * 4 + c)] = JSAMPLE(adobe ? 255 - ink(x, y, c) : ink(x, y, c));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return file;
}

// The largest difference of a channel between the picture and `reference`.
int largestDifference(const Bitmap& picture, const Bitmap& reference) {
    EXPECT_EQ(picture.width(), reference.width());
    EXPECT_EQ(picture.height(), reference.height());
    int most = 0;
    for (int32_t y = 0; y < std::min(picture.height(), reference.height()); ++y)
        for (int32_t x = 0; x < std::min(picture.width(), reference.width()); ++x)
            for (int shift : {0, 8, 16}) {
                const int a = int(picture.pixel(x, y) >> shift & 0xFF);
                const int b = int(reference.pixel(x, y) >> shift & 0xFF);
                most = std::max(most, std::abs(a - b));
            }
    return most;
}

Bitmap fromQImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Bitmap out = Bitmap::uninitialised(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            out.setPixel(x, y, rgb.pixel(x, y) | 0xFF000000u);
    return out;
}

Bitmap qtDecoding(const std::vector<uint8_t>& file) {
    return fromQImage(QImage::fromData(
        QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())), "JPEG"));
}

// ink() as RGB, each channel the product of its ink's and black's absence.
Bitmap inkAsRgb() {
    Bitmap out = Bitmap::uninitialised(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const int k = 255 - ink(x, y, 3);
            const auto channel = [&](int c) { return uint8_t((255 - ink(x, y, c)) * k / 255); };
            out.setPixel(x, y, rgb(channel(0), channel(1), channel(2)));
        }
    return out;
}

TEST(CmykJpeg, EveryKindComesOutAsItsInksInRgb) {
    const struct {
        const char* name;
        J_COLOR_SPACE stored;
        bool adobe;
    } cases[] = {
        {"Adobe CMYK", JCS_CMYK, true},
        {"Adobe YCCK", JCS_YCCK, true},
        {"plain CMYK", JCS_CMYK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = printJpeg(c.stored, c.adobe);
        const Bitmap picture = decodeJpeg(file);
        // Quality 100 leaves each sample within a few steps of its ink.
        EXPECT_LE(largestDifference(picture, inkAsRgb()), 4);
        // Qt takes every CMYK file for Adobe's, as nearly all are.
        if (c.adobe) {
            EXPECT_EQ(largestDifference(picture, qtDecoding(file)), 0);
        }
    }
}

Bitmap fromPnm(const test::Pnm& pnm) {
    Bitmap out = Bitmap::uninitialised(pnm.width, pnm.height);
    for (int y = 0; y < pnm.height; ++y)
        for (int x = 0; x < pnm.width; ++x) {
            const uint8_t* s = pnm.at(x, y);
            out.setPixel(x, y, rgb(s[0], s[1], s[2]));
        }
    return out;
}

// A file as ImageMagick writes CMYK, shown as ImageMagick shows it: the
// same RGB but for its rounding where ours, as Qt's, truncates.
TEST(CmykJpeg, ImageMagicksFileComesOutAsImageMagickShowsIt) {
    TempFolder dir;
    const std::string ppm = dir.file("pattern.ppm");
    const std::string cmyk = dir.file("cmyk.jpg");
    const std::string shown = dir.file("shown.ppm");
    test::writePpm(ppm, test::testPattern(40, 30));
    ASSERT_EQ(test::run("convert " + test::quoted(ppm) + " -colorspace CMYK " + test::quoted(cmyk)),
              0)
        << "needs ImageMagick's convert";
    ASSERT_EQ(
        test::run("convert " + test::quoted(cmyk) + " -colorspace sRGB " + test::quoted(shown)), 0);
    EXPECT_LE(largestDifference(decodeJpeg(bytesOf(cmyk)), fromPnm(test::readPnm(shown))), 1);
}

// The load, the open dialog's preview, reduced or not, and a screen of 256
// colours take them as they take any JPEG.
TEST(CmykJpeg, ThePreviewAndTheQuantiserTakeThemToo) {
    TempFolder dir;
    const std::string path = dir.file("print.jpg");
    test::writeBytes(path, printJpeg(JCS_YCCK, true));
    const Bitmap whole = decodeJpeg(bytesOf(path));
    EXPECT_EQ(loadPictureFile(path), whole);

    PictureSize size;
    EXPECT_EQ(decodePreview(path, 48, 32, &size), whole);
    EXPECT_EQ(size.width, 48);
    EXPECT_EQ(size.height, 32);
    // A quarter each way: the library's reduction, then nothing to fit.
    const Bitmap quarter = decodePreview(path, 12, 8);
    EXPECT_EQ(quarter.width(), 12);
    EXPECT_EQ(quarter.height(), 8);
    EXPECT_LE(largestDifference(quarter, decodeJpegReduced(bytesOf(path), 12, 8)), 0);

    const Bitmap quantised = loadPictureFile(path, 8);
    const std::set<Rgb> colours(quantised.data(), quantised.data() + quantised.pixelCount());
    EXPECT_LE(colours.size(), 236u);
    EXPECT_GT(colours.size(), 8u) << "the inks' mixtures, dithered";
    EXPECT_EQ(quantised.width(), 48);
}

} // namespace
} // namespace zuv
