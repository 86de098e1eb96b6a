// SPDX-License-Identifier: GPL-3.0-or-later
// HEIC, HEIF and AVIF photos through libheif: the names, the pixels, the
// file's own orientation, transparency on white, and files made to hurt.

#include "JpegTestFiles.h"
#include "board/Error.h"
#include "picture/HeifReader.h"
#include "picture/Orientation.h"
#include "picture/PictureFile.h"
#include "picture/PictureFormat.h"
#include "picture/Preview.h"
#include "support/HeifFile.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <string>
#include <vector>

namespace zuv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::encodeHeif;
using test::HeifCodec;
using test::HeifEncoding;
using test::shrunkenGrid;
using test::stating;
using test::timedHeifErrorOf;

// Smooth enough for a lossy codec to keep close: gradients and a square.
Bitmap photo(int32_t width, int32_t height) {
    Bitmap b = Bitmap::uninitialised(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool square = x > width / 4 && x < width / 2 && y > height / 4 && y < height / 2;
            b.setPixel(x, y,
                       square ? rgb(240, 240, 30)
                              : rgb(uint8_t(x * 255 / width), uint8_t(y * 255 / height), 160));
        }
    return b;
}

// Four quarters of four colours, far apart: any turn or mirror shows.
Bitmap quarters(int32_t width, int32_t height) {
    const Rgb colours[] = {rgb(220, 30, 30), rgb(30, 200, 40), rgb(30, 40, 220),
                           rgb(240, 240, 240)};
    Bitmap b = Bitmap::uninitialised(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            b.setPixel(x, y, colours[(x >= width / 2) + 2 * (y >= height / 2)]);
    return b;
}

int channelError(Rgb a, Rgb b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return worst;
}

// Near `expected` as a lossy codec keeps it: on average within a few
// levels, and far off only along sharp colour edges (chroma is kept at
// half the resolution).
::testing::AssertionResult closeTo(const Bitmap& picture, const Bitmap& expected) {
    if (picture.width() != expected.width() || picture.height() != expected.height())
        return ::testing::AssertionFailure()
               << "size " << picture.width() << "x" << picture.height() << ", expected "
               << expected.width() << "x" << expected.height();
    int64_t total = 0, far = 0;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) >> 24 != 0xFF)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " not opaque";
            const int e = channelError(picture.pixel(x, y), expected.pixel(x, y));
            total += e;
            far += e > 40;
        }
    const double mean = double(total) / double(picture.pixelCount());
    const double farShare = double(far) / double(picture.pixelCount());
    if (mean > 8.0 || farShare > 0.08)
        return ::testing::AssertionFailure()
               << "mean error " << mean << ", " << farShare * 100 << " % of the pixels far off";
    return ::testing::AssertionSuccess();
}

TEST(HeifNames, PhoneExtensionsInAnyCase) {
    const std::pair<const char*, bool> cases[] = {
        {"IMG_0001.HEIC", true}, {"a/b.heic", true}, {"x.Heif", true}, {"y.avif", true},
        {"Y.AVIF", true},        {"z.heics", false}, {"heic", false},  {"a.heic/b", false},
        {"a.heic.jpg", false},   {"a.hei", false},   {"a.avi", false}, {".heic", true},
    };
    for (const auto& [name, heif] : cases)
        EXPECT_EQ(formatOf(name).reader == PictureReader::Heif, heif) << name;
}

// The load, the dialog's preview, a drop (through the load) and the
// dialog's "Minden kép" filter (pictureExtensions) take every phone name.
TEST(HeifFiles, EveryPhoneNameIsReadThroughLibheif) {
    test::TempDir dir;
    const Bitmap source = photo(90, 60);
    HeifEncoding av1;
    av1.codec = HeifCodec::Av1;
    const Bytes heic = encodeHeif(source), avif = encodeHeif(source, av1);
    const std::pair<const char*, const Bytes*> files[] = {
        {"IMG_0001.HEIC", &heic}, {"photo.heif", &heic}, {"photo.Avif", &avif}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(formatOf(name).reader, PictureReader::Heif);
        const std::string path = dir.write(name, *bytes);
        const Bitmap picture = loadPictureFile(path);
        EXPECT_TRUE(picture == readHeif(*bytes));
        EXPECT_TRUE(closeTo(picture, source));
        PictureSize size;
        const Bitmap preview = decodePreview(path, 30, 30, &size);
        EXPECT_EQ(preview.width(), 30);
        EXPECT_EQ(preview.height(), 20);
        EXPECT_EQ(size.width, 90);
    }
    const std::vector<std::string>& known = pictureExtensions();
    for (const char* extension : {"heic", "heif", "avif"})
        EXPECT_NE(std::find(known.begin(), known.end(), extension), known.end()) << extension;
}

struct CodecCase {
    const char* name;
    HeifCodec codec;
    int32_t width, height;
};
void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << c.name;
}

// Odd sizes too: the HEVC encoder codes whole blocks and the file crops
// them, through a grid of one tile.
const CodecCase kCodecs[] = {
    {"Heic", HeifCodec::Hevc, 64, 48},
    {"HeicOddSize", HeifCodec::Hevc, 65, 49},
    {"Avif", HeifCodec::Av1, 64, 48},
    {"AvifOddSize", HeifCodec::Av1, 33, 71},
};

class HeifCodecs : public ::testing::TestWithParam<CodecCase> {};

TEST_P(HeifCodecs, PrimaryPictureIsDecodedFaithfully) {
    const CodecCase& c = GetParam();
    const Bitmap source = photo(c.width, c.height);
    HeifEncoding how;
    how.codec = c.codec;
    const Bytes file = encodeHeif(source, how);
    EXPECT_TRUE(closeTo(readHeif(file), source));
    const PictureSize stated = heifStatedSize(file);
    EXPECT_GE(stated.width, c.width);
    EXPECT_GE(stated.height, c.height);
}

// Every orientation the file can state (as irot and imir), as EXIF numbers
// them: the picture comes out as the same orientation turns a JPEG.
TEST_P(HeifCodecs, FilesOwnOrientationIsApplied) {
    const CodecCase& c = GetParam();
    const Bitmap source = quarters(c.width, c.height);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        HeifEncoding how;
        how.codec = c.codec;
        how.orientation = orientation;
        EXPECT_TRUE(closeTo(readHeif(encodeHeif(source, how)), orientPicture(source, orientation)));
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, HeifCodecs, ::testing::ValuesIn(kCodecs),
                         [](const auto& info) { return std::string(info.param.name); });

// What shows through is white, in proportion to the transparency.
TEST(HeifReader, TransparentPictureIsComposedOnWhite) {
    const int32_t width = 64, height = 32;
    const Bitmap source = Bitmap::filled(width, height, rgb(200, 20, 40));
    Bytes alpha(std::size_t(width * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            alpha[std::size_t(y * width + x)] = x < 16 ? 0 : x < 32 ? 255 : x < 48 ? 128 : 64;
    for (const HeifCodec codec : {HeifCodec::Hevc, HeifCodec::Av1}) {
        HeifEncoding how;
        how.codec = codec;
        how.alpha = &alpha;
        const Bitmap picture = readHeif(encodeHeif(source, how));
        Bitmap expected = Bitmap::uninitialised(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int a = alpha[std::size_t(y * width + x)];
                auto over = [&](int c) { return uint8_t((c * a + 127) / 255 + 255 - a); };
                expected.setPixel(x, y, rgb(over(200), over(20), over(40)));
            }
        EXPECT_TRUE(closeTo(picture, expected)) << (codec == HeifCodec::Hevc ? "HEIC" : "AVIF");
        EXPECT_LE(channelError(picture.pixel(4, 10), kWhite), 8);
    }
}

// ---------------------------------------------------------------------------
// Files made to hurt

// The grid's reference to its tile pointed at an item that isn't there.
Bytes missingTile(Bytes file) {
    for (std::size_t at = 4; at + 12 <= file.size(); ++at)
        if (std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "dimg")) {
            file[at + 8] = 0;
            file[at + 9] = 99;
            return file;
        }
    ADD_FAILURE() << "no grid in the file";
    return file;
}

Bytes corpusFile(const char* name) {
    return test::bytesOf(std::string(ZUV_SOURCE_DIR) + "/fuzz/corpus/heif/" + name);
}

// libheif's own account of the file, read and decoded the plain way.
std::string libheifsMessage(const Bytes& file) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    heif_error e = heif_context_read_from_memory(context, file.data(), file.size(), nullptr);
    if (e.code == heif_error_Ok)
        e = heif_context_get_primary_image_handle(context, &handle);
    if (e.code == heif_error_Ok)
        e = heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                              nullptr);
    const std::string message = e.code == heif_error_Ok ? "" : e.message;
    if (image)
        heif_image_release(image);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(context);
    return message;
}

TEST(HeifLimits, HostileFilesAreRefusedAtOnce) {
    test::TempDir dir;
    const Bytes plain = encodeHeif(photo(64, 48));
    const Bytes grid = encodeHeif(photo(65, 49)); // a grid of one tile
    HeifEncoding av1;
    av1.codec = HeifCodec::Av1;
    const Bytes avif = encodeHeif(photo(64, 48), av1);
    const Bytes large = encodeHeif(photo(640, 480)), largeAvif = encodeHeif(photo(640, 480), av1);
    const Bytes largeGrid = encodeHeif(photo(641, 481));
    struct Case {
        const char* name;
        Bytes file;
        const char* error; // nullptr: libheif's own message
    };
    const Case cases[] = {
        {"stated 20000 x 20000", stating(plain, 20000, 20000), kOutOfMemory},
        {"AVIF stated 20000 x 20000", stating(avif, 20000, 20000), kOutOfMemory},
        {"grid stated 30000 x 9000", stating(grid, 30000, 9000), kOutOfMemory},
        {"stated past libheif's own limit", stating(plain, 60000, 60000), kOutOfMemory},
        {"stated 0 x 0", stating(plain, 0, 0), "Bitmap image is not valid"},
        // The streams' own sizes, past what the boxes state.
        {"HEVC stream of 640 x 480 stated 64 x 48", stating(large, 64, 48),
         "Bitmap image is not valid"},
        {"AV1 stream of 640 x 480 stated 64 x 48", stating(largeAvif, 64, 48),
         "Bitmap image is not valid"},
        {"a tile of 648 x 488 in a grid of 65 x 49", shrunkenGrid(largeGrid, 641, 481, 65, 49),
         "Bitmap image is not valid"},
        {"overlay canvas past the limit",
         corpusFile("regress-overlay-canvas-past-stated-size.heic"), kOutOfMemory},
        // The same behind a reference box that claims more than its parent holds.
        {"overlay behind a box past its parent",
         corpusFile("regress-reference-box-past-its-parent.heic"), kOutOfMemory},
        {"cut in half", Bytes(plain.begin(), plain.begin() + long(plain.size() / 2)), nullptr},
        {"cut in its boxes", Bytes(plain.begin(), plain.begin() + 60), nullptr},
        {"AVIF cut short", Bytes(avif.begin(), avif.end() - 40), nullptr},
        {"grid with a missing tile", missingTile(grid), nullptr},
        {"no HEIF at all", Bytes(5000, 'a'), nullptr},
        {"empty", Bytes(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [error, seconds] = timedHeifErrorOf(c.file);
        EXPECT_LT(seconds, 2.0);
        // The load says the same, the check of the file's start included.
        std::string loaded;
        try {
            loadPictureFile(dir.write("hostile.heic", c.file));
        } catch (const Error& e) {
            loaded = e.what();
        }
        EXPECT_EQ(loaded, error);
        if (c.error) {
            EXPECT_EQ(error, c.error);
            continue;
        }
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error, kOutOfMemory);
        EXPECT_EQ(error, libheifsMessage(c.file));
    }
}

} // namespace
} // namespace zuv
