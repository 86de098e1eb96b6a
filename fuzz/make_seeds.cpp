// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed files of the fuzz corpus: Windows bitmaps of every header
// kind, depth and compression the reader knows, plus a few odd ones, the
// small pictures that make_seeds.sh turns into JPEG seeds with cjpeg and PNG
// seeds with ImageMagick, and PNG files that claim a picture past the limit.
//
//   make-fuzz-seeds BMP-FOLDER PICTURE-FOLDER
//
// Everything here is written byte by byte, so each seed is exactly what its
// name says; the pictures are tiny, which keeps the corpus small and each
// fuzz run fast.

#include "picture/BmpWriter.h"
#include "support/PngFile.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using zuv::test::BmpFile;
using zuv::test::Bytes;
using zuv::test::storeRows;

// Channel values of a colourful little picture.
uint8_t red(int x, int y) {
    return uint8_t(x * 40 + y * 5);
}
uint8_t green(int x, int y) {
    return uint8_t(y * 50 + x * 3 + 20);
}
uint8_t blue(int x, int y) {
    return uint8_t(255 - x * 25 - y * 15);
}

// A palette of `entries` colours of the little picture, read row by row of
// seven.
std::vector<zuv::Rgb> palette(uint32_t entries) {
    std::vector<zuv::Rgb> colours;
    for (uint32_t i = 0; i < entries; ++i) {
        const int x = int(i % 7), y = int(i / 7);
        colours.push_back(zuv::Rgb(blue(x, y)) | zuv::Rgb(green(x, y)) << 8 |
                          zuv::Rgb(red(x, y)) << 16);
    }
    return colours;
}

// A seed of 7 × 5 pixels with the resolution fields a paint program writes.
BmpFile seed() {
    BmpFile b;
    b.size(7, 5);
    b.pixelsPerMetre = 2835;
    return b;
}

// A plain picture of the given kind: indices for up to 8 bits, the colours
// packed through the masks (or the default layout) for 16 and 32 bits.
BmpFile plain(uint32_t infoSize, uint16_t bits, bool topDown, uint32_t compression = 0,
              std::vector<uint32_t> masks = {}) {
    BmpFile b = seed();
    b.infoSize = infoSize;
    b.bitsPerPixel = bits;
    b.compression = compression;
    b.masks = std::move(masks);
    const int w = b.width, h = b.height;
    if (topDown)
        b.height = -h;
    if (bits <= 8) {
        const uint32_t n = 1u << bits;
        b.palette = palette(n);
        b.pixels =
            storeRows(w, h, bits, topDown, [=](int x, int y) { return uint32_t(y * w + x) % n; });
        return b;
    }
    if (bits == 24) {
        b.pixels = storeRows(w, h, 24, topDown, [](int x, int y) {
            return uint32_t(blue(x, y)) | uint32_t(green(x, y)) << 8 | uint32_t(red(x, y)) << 16;
        });
        return b;
    }
    const bool fields = compression == 3 || compression == 6;
    const uint32_t r = fields ? b.masks[0] : bits == 16 ? 0x7C00 : 0xFF0000;
    const uint32_t g = fields ? b.masks[1] : bits == 16 ? 0x03E0 : 0x00FF00;
    const uint32_t bl = fields ? b.masks[2] : bits == 16 ? 0x001F : 0x0000FF;
    auto place = [](uint32_t mask, uint8_t v) {
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const uint32_t max = mask >> shift;
        return (uint32_t((uint64_t(v) * max + 127) / 255) << shift) & mask;
    };
    b.pixels = storeRows(w, h, bits, topDown, [=](int x, int y) {
        return place(r, red(x, y)) | place(g, green(x, y)) | place(bl, blue(x, y));
    });
    return b;
}

// Run-length data with every kind of code: runs, absolute runs of odd and
// even length, a move, an end of line and the end of the picture.
Bytes rle8() {
    return {4,    1,    0, 3, 2, 3, 4, 0, // run of 4, absolute 3 (padded)
            0,    0,                      // end of line
            0,    2,    2, 1,             // move right 2, up 1
            3,    5,    0, 0,             // run, end of line
            0,    4,    6, 7, 8, 9,       // absolute 4
            2,    10,   0, 0,             // run, end of line
            0x20, 0x0B, 0, 1};            // a run past the right edge, end of picture
}
Bytes rle4() {
    return {5, 0x12, 0,    5,    0x34, 0x56, 0x70, 0, // run of 5, absolute 5 (padded)
            0, 0,                                     // end of line
            0, 2,    3,    0,                         // move right 3
            4, 0x9A, 0,    0,                         // run, end of line
            0, 4,    0xBC, 0xDE,                      // absolute 4
            0, 0,    0x10, 0xEF, 0,    1};            // past the right edge, end of picture
}

BmpFile rle(uint32_t infoSize, uint16_t bits) {
    BmpFile b = seed();
    b.infoSize = infoSize;
    b.bitsPerPixel = bits;
    b.compression = bits == 8 ? 1 : 2;
    b.size(8, 4);
    b.palette = palette(1u << bits);
    b.pixels = bits == 8 ? rle8() : rle4();
    return b;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Binary PNM pictures, for cjpeg.
Bytes pnm(int width, int height, bool gray) {
    const std::string head = std::string(gray ? "P5\n" : "P6\n") + std::to_string(width) + " " +
                             std::to_string(height) + "\n255\n";
    Bytes out(head.begin(), head.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Smooth areas, an edge and some texture, so that every kind of
            // coefficient turns up.
            const bool edge = (x / 6 + y / 6) % 2 == 0;
            const uint8_t noise = uint8_t((x * 131 + y * 71) % 23);
            const uint8_t r = uint8_t(x * 5 + (edge ? 60 : 0) + noise);
            if (gray) {
                out.push_back(r);
            } else {
                out.push_back(r);
                out.push_back(uint8_t(y * 7 + noise));
                out.push_back(uint8_t(edge ? 200 - x : 40 + y));
            }
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BMP-FOLDER PICTURE-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string bmpDir = argv[1];
    const std::string pictureDir = argv[2];
    std::vector<std::pair<std::string, Bytes>> files;
    auto add = [&](const std::string& name, const BmpFile& b) {
        files.emplace_back(name, b.write());
    };

    // Every depth in each header kind that takes it.
    const uint32_t kHeaders[] = {12, 16, 20, 36, 40, 52, 56, 64, 108, 124};
    for (uint32_t info : kHeaders)
        for (uint16_t bits : {1, 2, 4, 8, 16, 24, 32}) {
            const std::string base =
                "h" + std::to_string(info) + "-" + std::to_string(bits) + "bit";
            add(base, plain(info, bits, false));
            if (info != 12 && (info == 40 || bits >= 16 || bits == 1))
                add(base + "-topdown", plain(info, bits, true));
        }

    // Bit fields after the 40-byte header and inside the longer ones.
    add("h40-16bit-bitfields-565", plain(40, 16, false, 3, {0xF800, 0x07E0, 0x001F}));
    add("h40-32bit-bitfields-101010-topdown",
        plain(40, 32, true, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}));
    add("h40-32bit-alphabitfields", plain(40, 32, false, 6, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}));
    add("h52-16bit-bitfields-444-topdown", plain(52, 16, true, 3, {0x0F00, 0x00F0, 0x000F}));
    add("h52-16bit-alphabitfields", plain(52, 16, false, 6, {0x8000, 0x7C00, 0x03FF}));
    add("h56-32bit-alphabitfields-topdown",
        plain(56, 32, true, 6, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}));
    add("h56-32bit-bitfields-scattered", plain(56, 32, false, 3, {0x0F00000F, 0x00FF0000, 0xFFF0}));
    add("h108-32bit-bitfields-wide", plain(108, 32, false, 3, {0xFFFFF000, 0x0F00, 0xFF}));
    add("h108-16bit-bitfields-555", plain(108, 16, false, 3, {0x7C00, 0x03E0, 0x001F}));
    add("h124-16bit-bitfields-565-topdown", plain(124, 16, true, 3, {0xF800, 0x07E0, 0x001F}));
    add("h124-32bit-bitfields-888", plain(124, 32, false, 3, {0xFF0000, 0xFF00, 0xFF}));
    add("h124-32bit-alphabitfields-red-top",
        plain(124, 32, false, 6, {0xFF000000, 0xFF00, 0xFF, 0xFF0000}));

    // Run-length data in the header kinds that allow it.
    for (uint32_t info : {20u, 40u, 64u, 108u, 124u}) { // 20: the shortest with a compression field
        add("h" + std::to_string(info) + "-rle8", rle(info, 8));
        add("h" + std::to_string(info) + "-rle4", rle(info, 4));
    }
    {
        BmpFile b = rle(40, 8); // the data stops without an end code
        b.pixels.resize(12);
        add("h40-rle8-cut", b);
        BmpFile c = rle(40, 4);
        c.pixels = {0, 2, 200, 200, 3, 0x11, 0, 9, 0x12, 0x34, 0x56};
        add("h40-rle4-move-out-and-short-absolute", c);
    }

    // The palette and the pixel offset.
    {
        BmpFile b = plain(40, 8, false);
        b.palette = palette(12);
        add("h40-8bit-short-palette", b);
        BmpFile c = plain(40, 4, false);
        c.colourCount = 0; // all 16 entries
        c.pixelOffset = 0; // right after the palette
        add("h40-4bit-offset-zero", c);
        BmpFile d = plain(40, 8, true);
        d.gap = 10;
        add("h40-8bit-gap-before-pixels", d);
        BmpFile e = plain(40, 24, false);
        e.palette = palette(3); // an optional table the pixels don't use
        add("h40-24bit-with-palette", e);
        BmpFile f = plain(12, 8, false);
        f.pixelOffset = 26 + 3 * 100; // cuts the palette
        add("h12-8bit-offset-inside-palette", f);
    }

    // Sizes: one pixel, a wide sliver, rows that end mid-byte.
    {
        BmpFile b = plain(40, 24, false);
        b.width = 1;
        b.height = 1;
        b.pixels = {1, 2, 3, 0};
        add("h40-24bit-1x1", b);
        BmpFile c = plain(40, 1, false);
        c.width = 77;
        c.height = 2;
        c.palette = palette(2);
        c.pixels = storeRows(77, 2, 1, false, [](int x, int y) { return uint32_t(x + y) & 1; });
        add("h40-1bit-77x2", c);
        BmpFile d = plain(40, 24, false);
        d.pixels.resize(d.pixels.size() - 3); // the last row without its padding
        add("h40-24bit-last-row-unpadded", d);
    }

    // Broken ones, one fault each.
    {
        BmpFile b = plain(40, 24, false);
        b.pixels.resize(b.pixels.size() / 2);
        add("bad-h40-24bit-pixels-cut", b);
        Bytes headerCut = plain(108, 32, false).write();
        headerCut.resize(60);
        files.emplace_back("bad-h108-header-cut", headerCut);
        files.emplace_back("bad-signature-only", Bytes{'B', 'M'});
        files.emplace_back("empty", Bytes{});
    }

    // The guards: a header past the pixel limit (one row more than 16384 ×
    // 16384), run-length and plain, and plain pixels that the file can't
    // hold; each must be refused before anything is allocated.
    {
        BmpFile b = rle(40, 8);
        b.width = 16384;
        b.height = 16385;
        add("guard-rle8-past-pixel-limit", b);
        BmpFile c = plain(124, 32, true);
        c.width = 16385;
        c.height = -16384;
        add("guard-32bit-past-pixel-limit", c);
        BmpFile d = plain(40, 24, false);
        d.width = 4000;
        d.height = 3000;
        add("guard-24bit-more-rows-than-the-file", d);
    }

    for (const auto& [name, bytes] : files)
        if (!writeFile(bmpDir + "/" + name + ".bmp", bytes)) {
            std::fprintf(stderr, "cannot write %s/%s.bmp\n", bmpDir.c_str(), name.c_str());
            return 1;
        }

    const std::pair<const char*, Bytes> pictures[] = {
        {"colour.ppm", pnm(48, 32, false)},
        {"odd.ppm", pnm(37, 19, false)},
        {"gray.pgm", pnm(40, 24, true)},
        {"dot.ppm", pnm(1, 1, false)},
        {"png-stating-60000x60000.png", zuv::test::pngStating(60000, 60000)},
        {"png-stating-16385x16384.png", zuv::test::pngStating(16385, 16384)},
    };
    for (const auto& [name, bytes] : pictures)
        if (!writeFile(pictureDir + "/" + name, bytes)) {
            std::fprintf(stderr, "cannot write %s/%s\n", pictureDir.c_str(), name);
            return 1;
        }
    return 0;
}
