// SPDX-License-Identifier: GPL-3.0-or-later
// Files that state one size and hold another, or none: Qt's readers never
// take more than the pixel limit's memory, nor seconds, on them.

#include "board/Error.h"
#include "picture/PictureFile.h"
#include "picture/Preview.h"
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

    const std::string tiff = (dir.path() / "deep.tif").string();
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGBX64).save(QString::fromStdString(tiff)));
    EXPECT_EQ(loadPictureFile(tiff), loadPictureFile(ico));
}

} // namespace
} // namespace zuv
