// SPDX-License-Identifier: GPL-3.0-or-later
// Files that state one size and hold another, or none: Qt's readers never
// take more than the pixel limit's memory, nor seconds, on them.

#include "board/Error.h"
#include "picture/PictureFile.h"
#include "picture/Preview.h"
#include "support/HeifFile.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace zuv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TempDir;

void putLe(Bytes& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// An ICO whose one directory entry, of 0 x 0 (256 x 256), holds `image`.
Bytes icoHolding(const Bytes& image) {
    Bytes out = {0, 0, 1, 0, 1, 0};
    out.insert(out.end(), {0, 0, 0, 0, 1, 0, 32, 0});
    putLe(out, image.size(), 4);
    putLe(out, 22, 4);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

// A bitmap header as an ICO entry holds it: its height counts the mask too.
Bytes bitmapHeader(int32_t width, int32_t height) {
    Bytes out;
    putLe(out, 40, 4);
    putLe(out, uint32_t(width), 4);
    putLe(out, uint32_t(height), 4);
    putLe(out, 1, 2);
    putLe(out, 32, 2);
    out.resize(40 + 64, 0);
    return out;
}

void putBe(Bytes& out, uint32_t value) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(value >> shift));
}

// An ICNS whose one entry of type `type` holds `image`.
Bytes icnsHolding(const char* type, const Bytes& image) {
    Bytes out = {'i', 'c', 'n', 's'};
    putBe(out, uint32_t(16 + image.size()));
    out.insert(out.end(), type, type + 4);
    putBe(out, uint32_t(8 + image.size()));
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

// An uncompressed TIFF stating width x height of `samples` samples of
// `bits` each (IEEE floats when `floating`), with one strip of 16 bytes.
Bytes tiffStating(uint32_t width, uint32_t height, int samples, int bits, bool floating) {
    Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t arrays = 8 + 2 + 11 * 12 + 4; // after the directory
    const uint32_t strip = arrays + 16;
    const bool alpha = samples == 4;
    std::vector<Entry> entries = {
        {256, 4, 1, width},
        {257, 4, 1, height},
        {258, 3, uint32_t(samples), samples > 2 ? arrays : uint32_t(bits)},
        {259, 3, 1, 1},
        {262, 3, 1, samples >= 3 ? 2u : 1u},
        {273, 4, 1, strip},
        {277, 3, 1, uint32_t(samples)},
        {278, 4, 1, height},
        {279, 4, 1, 16},
        {338, 3, 1, alpha ? 2u : 0u},
        {339, 3, uint32_t(samples), samples > 2 ? arrays + 8 : (floating ? 3u : 1u)},
    };
    if (!alpha)
        entries.erase(entries.begin() + 9);
    putLe(out, entries.size(), 2);
    for (const Entry& e : entries) {
        putLe(out, e.tag, 2);
        putLe(out, e.type, 2);
        putLe(out, e.count, 4);
        putLe(out, e.value, 4);
    }
    putLe(out, 0, 4);
    out.resize(arrays, 0);
    for (int i = 0; i < 4; ++i)
        putLe(out, i < samples ? uint32_t(bits) : 0, 2);
    for (int i = 0; i < 4; ++i)
        putLe(out, floating ? 3 : 1, 2);
    out.resize(strip + 16, 0);
    return out;
}

// The resident memory's high-water mark, in bytes, from the last reset on.
int64_t peakResident(bool reset) {
    if (reset) {
        std::ofstream("/proc/self/clear_refs") << "5";
        return 0;
    }
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        int64_t kilobytes = 0;
        if (key == "VmHWM:" && status >> kilobytes)
            return kilobytes * 1024;
    }
    return -1;
}
int64_t resident() {
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0, rss = 0;
    statm >> pages >> rss;
    return rss * 4096;
}

struct Hostile {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* error; // nullptr: the reader's own reason, whatever it is
};
void PrintTo(const Hostile& c, std::ostream* os) {
    *os << c.name;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::function<void(const std::string&)> bytes(Bytes content) {
    return [content](const std::string& path) { writeFile(path, content); };
}
// A file of a little under 1 GiB of one letter, made without writing it.
std::function<void(const std::string&)> junk(char letter) {
    return [letter](const std::string& path) {
        std::ofstream(path, std::ios::binary) << std::string(4096, letter);
        std::filesystem::resize_file(path, (std::uintmax_t(1) << 30) - 4096);
    };
}

// A JPEG 2000 file (signature, header and the codestream's size marker)
// stating width x height, with no picture data.
Bytes jpeg2000Stating(uint32_t width, uint32_t height) {
    auto box = [](const char* type, const Bytes& body) {
        Bytes out;
        putBe(out, uint32_t(8 + body.size()));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    Bytes ihdr;
    putBe(ihdr, height);
    putBe(ihdr, width);
    ihdr.insert(ihdr.end(), {0, 3, 7, 7, 0, 0});
    Bytes size = {0xFF, 0x4F, 0xFF, 0x51, 0, 47, 0, 0};
    for (uint32_t value : {width, height, 0u, 0u, width, height, 0u, 0u})
        putBe(size, value);
    size.insert(size.end(), {0, 3, 7, 1, 1, 7, 1, 1, 7, 1, 1, 0xFF, 0xD9});
    Bytes out = box("jP  ", {'\r', '\n', 0x87, '\n'});
    for (const Bytes& b : {box("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '}),
                           box("jp2h", box("ihdr", ihdr)), box("jp2c", size)})
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// An MNG whose frame is 64 x 64 and whose one image is far larger.
Bytes mngHolding(const Bytes& png) {
    Bytes out = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 28, 'M', 'H', 'D', 'R'};
    for (uint32_t value : {64u, 64u, 1u, 0u, 0u, 0u, 1u})
        putBe(out, value);
    putBe(out, 0); // the chunk's CRC, which the reader leaves unchecked
    out.insert(out.end(), png.begin() + 8, png.end());
    out.insert(out.end(), {0, 0, 0, 0, 'M', 'E', 'N', 'D', 0, 0, 0, 0});
    return out;
}

// A photo of 4095 x 3071, a grid of one tile in the file, whose boxes state
// 64 x 48 (every ispe) or whose grid says 65 x 49: decoded, it would take
// some 100 MB.
const Bytes& largePhoto() {
    static const Bytes file = test::encodeHeif(Bitmap::filled(4095, 3071, rgb(40, 90, 160)));
    return file;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
Bytes heifCorpusFile(const char* name) {
    return fileBytes(std::string(ZUV_SOURCE_DIR) + "/fuzz/corpus/heif/" + name);
}

const Hostile kHostile[] = {
    {"IcoOfAHugePng.ico", bytes(icoHolding(test::pngStating(30000, 30000))), kOutOfMemory},
    {"IcoOfAHugeBitmap.ico", bytes(icoHolding(bitmapHeader(20000, 40000))), kOutOfMemory},
    {"CurOfAHugePng.cur", bytes(icoHolding(test::pngStating(20000, 20000))), kOutOfMemory},
    {"IcoOfAHugePng.png", bytes(icoHolding(test::pngStating(30000, 30000))), kOutOfMemory},
    {"IcnsOfAHugePng.icns", bytes(icnsHolding("ic10", test::pngStating(20000, 20000))),
     kOutOfMemory},
    {"FloatTiffAtTheLimit.tif", bytes(tiffStating(16384, 16384, 4, 32, true)), kOutOfMemory},
    {"DeepTiffPastQtsShare.tiff", bytes(tiffStating(12000, 12000, 3, 16, false)), kOutOfMemory},
    {"JunkGif.gif", junk('a'), "Unable to read image data"},
    {"JunkXpm.xpm", junk('a'), "Unable to read image data"},
    {"ZerosGif.GIF", junk('\0'), "Unable to read image data"},
    {"IcnsOfAHugeJpeg2000.icns", bytes(icnsHolding("ic10", jpeg2000Stating(60000, 60000))),
     "Unable to read image data"},
    {"MngOfAHugePng.mng", bytes(mngHolding(test::pngStating(20000, 20000))),
     "Bitmap image is not valid"},
    {"OverlayCanvasPastTheLimit.heic",
     bytes(heifCorpusFile("regress-overlay-canvas-past-stated-size.heic")), kOutOfMemory},
    {"OverlayBehindABoxPastItsParent.heic",
     bytes(heifCorpusFile("regress-reference-box-past-its-parent.heic")), kOutOfMemory},
    {"StreamPastItsStatedSize.heic",
     [](const std::string& path) { writeFile(path, test::stating(largePhoto(), 64, 48)); },
     "Bitmap image is not valid"},
    {"TilePastItsGrid.heic",
     [](const std::string& path) {
         writeFile(path, test::shrunkenGrid(largePhoto(), 4095, 3071, 65, 49));
     },
     "Bitmap image is not valid"},
    {"CutPhoto.heic",
     [](const std::string& path) {
         writeFile(path, Bytes(largePhoto().begin(), largePhoto().begin() + 600));
     },
     nullptr},
    {"JunkPhoto.heic", junk('a'), nullptr},
    {"JunkPhoto.AVIF", junk('\0'), nullptr},
};

class HostileFile : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, IsRefusedInTimeAndMemory) {
    const Hostile& c = GetParam();
    TempDir dir;
    const std::string path = (dir.path() / c.name).string();
    c.make(path);

    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "load");
        peakResident(true);
        const int64_t before = resident();
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        try {
            if (preview)
                decodePreview(path, 200, 200);
            else
                loadPictureFile(path);
        } catch (const Error& e) {
            error = e.what();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (c.error)
            EXPECT_EQ(error, c.error);
        else // libheif's own reason
            EXPECT_FALSE(error.empty() || error == kOutOfMemory) << error;
        EXPECT_LT(seconds, 2.0);
        EXPECT_LT(peakResident(false) - before, int64_t(64) << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, ::testing::ValuesIn(kHostile), [](const auto& info) {
    std::string name = info.param.name;
    return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
});

// The same containers holding pictures of sizes they may have still load.
TEST(BoundedReaders, HonestContainersStillLoad) {
    TempDir dir;
    QImage image(300, 260, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 77));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const Bytes inner(png.begin(), png.end());

    const std::string ico = dir.write("large.ico", icoHolding(inner));
    const Bitmap picture = loadPictureFile(ico);
    EXPECT_EQ(picture.width(), 300);
    EXPECT_EQ(picture.height(), 260);
    EXPECT_EQ(picture.pixel(299, 259), rgb(299 % 256, 259 % 256, 77));

    const std::string icns = (dir.path() / "small.icns").string();
    ASSERT_TRUE(image.scaled(128, 128).save(QString::fromStdString(icns), "ICNS"));
    EXPECT_EQ(loadPictureFile(icns).width(), 128);
    // Qt here has no reader for JPEG 2000: beside a huge entry in it, the
    // picture Qt can read is read, at once.
    Bytes both = fileBytes(icns);
    const Bytes huge = icnsHolding("ic10", jpeg2000Stating(60000, 60000));
    both.insert(both.end(), huge.begin() + 8, huge.end());
    both[4] = both[5] = 0;
    both[6] = uint8_t(both.size() >> 8);
    both[7] = uint8_t(both.size());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(loadPictureFile(dir.write("both.icns", both)).width(), 128);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);

    const std::string tiff = (dir.path() / "deep.tif").string();
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGBX64).save(QString::fromStdString(tiff)));
    EXPECT_EQ(loadPictureFile(tiff), loadPictureFile(ico));
}

} // namespace
} // namespace zuv
