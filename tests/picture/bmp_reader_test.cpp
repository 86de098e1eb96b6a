// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/Error.h"
#include "picture/BmpReader.h"
#include "picture/BmpWriter.h"

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace zuv;
using namespace zuv::test;

namespace {

// Expected messages, compared as whole strings with what(), so a change of wording in the reader
// fails the tests. In the malformed cases below, the first goes with values that make no sense,
// the second with files that end too early and the third with pictures beyond the pixel limit.
const std::string kNotValid = "Bitmap image is not valid";
const std::string kReadError = "Stream read error";
const std::string kNoMemory = "Out of memory";

// Turns the outcome into text that can be compared in one line. Success gives a sentence equal to
// none of the three messages, so a broken file that is read after all shows up as a mismatch. An
// exception of another type isn't caught here and fails the test by itself.
std::string errorOf(const Bytes& file) {
    try {
        readBmp(file);
    } catch (const Error& e) {
        return e.what();
    }
    return "(read without error)";
}

// A colour of its own for each number below 256 (the red parts differ), never black.
Rgb colourNo(uint32_t i) {
    // Each part wraps modulo 256, so number 1 gives (48, 94, 242). The factor 37 is odd, hence no
    // two numbers below 256 share a red part; from 256 on the colours repeat, number 256 being the
    // same as number 0.
    return rgb(uint8_t(i * 37 + 11), uint8_t(i * 91 + 3), uint8_t(255 - i * 13));
}

// Scrambles a pixel number into a 32-bit word with no state kept between calls. The stored file
// and the expected picture can therefore each compute the word for a pixel on their own and agree.
// Unsigned arithmetic makes the overflow in the multiplications well defined.
uint32_t mix(uint32_t v) {
    v = (v + 0x9E3779B9u) * 0x85EBCA6Bu;
    v ^= v >> 13;
    v *= 0xC2B2AE35u;
    return v ^ (v >> 16);
}

// Compares the whole picture, reporting only the first few wrong pixels.
template <typename Expected>
void expectPicture(const Bitmap& got, int width, int height, Expected expected) {
    // A wrong size leaves this function at once, before any pixel is asked for at a place the
    // picture may not have. The calling test goes on after that, since ASSERT returns from this
    // function alone.
    ASSERT_EQ(got.width(), width);
    ASSERT_EQ(got.height(), height);
    // Counts mismatches only, because the increment stands behind the && and isn't reached for a
    // matching pixel. From the fifth one on the test stays failed but prints nothing more.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (got.pixel(x, y) != expected(x, y) && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got.pixel(x, y)
                              << " instead of " << Rgb(expected(x, y));
}

// ---------------------------------------------------------------------------
// Every supported variant, each pixel with a colour of its own where the
// depth allows it.

struct Variant {
    const char* name;
    // Length of the info header in bytes, which is also how the format tells its header versions
    // apart: 12 for OS/2 1.x, 40 for the common Windows one, 124 for the longest.
    uint32_t infoSize;
    int bits;
    // The header's own number: 0 for plain rows, 3 for colour masks, 6 for colour masks with an
    // alpha mask. Run-length data has a table of its own further down.
    uint32_t compression;
    // The file stores a negative height for this, while the height below stays positive and is
    // what the picture must report.
    bool topDown;
    int width;
    int height;
    std::vector<uint32_t> masks{}; // as stored; with compression 0 they must not count
    uint32_t paletteSize = 0;      // 0: 2^bits entries, with the colour count left 0
};
// GoogleTest names a case by this instead of dumping its bytes.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

// The expected 8-bit value of one channel, rounded to nearest. With mask 0x03E0 and pixel 0x0200
// the shift is 5, the field is 16 of at most 31, and 16 * 255 / 31 = 131.6 gives 132. Bits between
// the parts of a scattered mask stay in the divisor. Doubles are needed because a wide field times
// 255 doesn't fit 32 bits. The mask must not be 0, which would shift by 32.
uint8_t scaled(uint32_t pixel, uint32_t mask) {
    const int shift = std::countr_zero(mask);
    return uint8_t(std::lround(double((pixel & mask) >> shift) * 255.0 / double(mask >> shift)));
}

class BmpVariants : public testing::TestWithParam<Variant> {};

// Builds a file from the variant and, beside it, a function giving the colour each pixel should
// have; the two share the same index, colour or word lambda, so they can't drift apart. That
// function always takes y from the top, whichever row order the file uses.
TEST_P(BmpVariants, EveryPixelComesOutAsStored) {
    const Variant& v = GetParam();
    const int w = v.width;
    const int h = v.height;
    BmpFile f = BmpFile()
                    .header(v.infoSize)
                    .size(w, v.topDown ? -h : h)
                    .bits(uint16_t(v.bits))
                    .compress(v.compression)
                    .withMasks(v.masks);
    // Each branch makes a lambda of a different type, hence std::function. The lambdas capture by
    // copy because they are called at the end of the test, when the locals of the branch are gone.
    std::function<Rgb(int, int)> expected;
    if (v.bits <= 8) {
        // A palette size of 0 means the full palette, so 2 bits give 4 entries. With 40 given at 8
        // bits the indices are taken modulo 40 and stay inside the shorter palette.
        const uint32_t n = v.paletteSize != 0 ? v.paletteSize : 1u << v.bits;
        for (uint32_t i = 0; i < n; ++i)
            f.palette.push_back(colourNo(i));
        // Passes 0 on unchanged for a full palette, so that the reader has to work out the number
        // of entries from the depth.
        f.colours(v.paletteSize);
        // Distinct indices where the palette is long enough, else a jumble.
        const bool distinct = uint32_t(w * h) <= n;
        // The step 7 has no factor in common with the palette sizes used here (2, 4, 16, 40 and
        // 256), so the indices don't repeat until all entries are used. With 16 entries pixels 0,
        // 1, 2 get 3, 10, 1. A swapped or shifted pixel then shows as a wrong colour.
        auto index = [=](int x, int y) {
            const uint32_t p = uint32_t(y * w + x);
            return distinct ? (7 * p + 3) % n : mix(p) % n;
        };
        f.withPixels(storeRows(w, h, v.bits, v.topDown, index));
        expected = [=](int x, int y) { return colourNo(index(x, y)); };
    } else if (v.bits == 24) {
        // The 24-bit variants have at most 21 pixels, well below the 256 at which the colours
        // would start to repeat.
        auto colour = [=](int x, int y) { return colourNo(uint32_t(y * w + x)); };
        f.withPixels(storeRows(w, h, 24, v.topDown, colour));
        expected = colour;
    } else {
        // Without bit fields the masks expected are the fixed ones, 5-5-5 or 8-8-8, even when the
        // variant stores others in its header. V4MasksIgnoredWithoutFields relies on this: it
        // stores 5-6-5 masks with compression 0 and must be read as 5-5-5.
        const bool fields = v.compression == 3 || v.compression == 6;
        const uint32_t r = fields ? v.masks[0] : v.bits == 16 ? 0x7C00 : 0xFF0000;
        const uint32_t g = fields ? v.masks[1] : v.bits == 16 ? 0x03E0 : 0x00FF00;
        const uint32_t b = fields ? v.masks[2] : v.bits == 16 ? 0x001F : 0x0000FF;
        // Random words: the bits outside the masks must not matter.
        auto word = [=](int x, int y) { return mix(uint32_t(y * w + x)); };
        f.withPixels(storeRows(w, h, v.bits, v.topDown, word));
        // A 16-bit pixel has room for just the low half of the word, so the expected colour is
        // taken from that half too.
        const uint32_t used = v.bits == 16 ? 0xFFFF : 0xFFFFFFFF;
        // A fourth mask, where a variant has one, plays no part in the expected colour: alpha is
        // stored but must not change the result.
        expected = [=](int x, int y) {
            const uint32_t p = word(x, y) & used;
            return rgb(scaled(p, r), scaled(p, g), scaled(p, b));
        };
    }
    expectPicture(readBmp(f.write()), w, h, expected);
}

// Most widths leave a row that needs padding to a multiple of 4 bytes: 7 pixels of 24 bits are 21
// bytes, stored as 24. A row of 11 one-bit pixels also ends inside a byte. The width 40000 doesn't
// fit a signed 16-bit number, so reading it as signed would make it negative. New names must be
// unique, as they become test names.
const Variant kVariants[] = {
    // OS/2 1.x: 16-bit sizes, 3-byte palette entries, rows always bottom-up.
    {"Os2Core1Bit", 12, 1, 0, false, 11, 3},
    {"Os2Core4Bit", 12, 4, 0, false, 5, 3},
    {"Os2Core8Bit", 12, 8, 0, false, 7, 5},
    {"Os2Core24Bit", 12, 24, 0, false, 7, 3},
    {"Os2CoreWidthIsUnsigned", 12, 1, 0, false, 40000, 1},
    // OS/2 2.x: any length from 16 to 64, missing fields are zero.
    {"Os2Short4Bit", 16, 4, 0, false, 5, 3},
    {"Os2Short24BitTopDown", 16, 24, 0, true, 7, 3},
    {"Os2Odd2Bit", 37, 2, 0, false, 5, 3},
    {"Os2Full8BitShortPalette", 64, 8, 0, true, 7, 5, {}, 40},
    {"Os2Full16Bit", 64, 16, 0, false, 5, 2},
    // Windows 40-byte header, both row orders.
    {"Info1Bit", 40, 1, 0, false, 11, 3},
    {"Info1BitTopDown", 40, 1, 0, true, 35, 2},
    {"Info2Bit", 40, 2, 0, false, 5, 3},
    {"Info2BitTopDown", 40, 2, 0, true, 5, 3},
    {"Info4Bit", 40, 4, 0, false, 5, 3},
    {"Info4BitTopDown", 40, 4, 0, true, 3, 5},
    {"Info8Bit", 40, 8, 0, false, 7, 5},
    {"Info8BitTopDown", 40, 8, 0, true, 7, 5},
    {"Info8BitShortPalette", 40, 8, 0, false, 7, 5, {}, 40},
    {"Info16Bit", 40, 16, 0, false, 5, 3},
    {"Info16BitTopDown", 40, 16, 0, true, 5, 3},
    {"Info24Bit", 40, 24, 0, false, 7, 3},
    {"Info24BitTopDown", 40, 24, 0, true, 9, 2},
    {"Info32Bit", 40, 32, 0, false, 3, 3},
    {"Info32BitTopDown", 40, 32, 0, true, 3, 3},
    // Masks after the 40-byte header.
    {"InfoFields565", 40, 16, 3, false, 5, 3, {0xF800, 0x07E0, 0x001F}},
    {"InfoFields101010TopDown", 40, 32, 3, true, 3, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"InfoFields888", 40, 32, 3, false, 3, 2, {0xFF0000, 0xFF00, 0xFF}},
    {"InfoAlphaFields", 40, 32, 6, false, 3, 2, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}},
    // Masks inside the longer headers; ignored without bit fields.
    {"V2Fields444TopDown", 52, 16, 3, true, 5, 3, {0x0F00, 0x00F0, 0x000F}},
    {"V2AlphaFieldsOneBitRed", 52, 16, 6, false, 5, 3, {0x8000, 0x7C00, 0x03FF}},
    {"V3FieldsScattered", 56, 32, 3, false, 3, 3, {0x0F00000F, 0x00FF0000, 0x0000FFF0, 0}},
    {"V3AlphaFields", 56, 32, 6, true, 3, 3, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
    {"V4FieldsWideRed", 108, 32, 3, false, 3, 3, {0xFFFFF000, 0x00000F00, 0x000000FF}},
    {"V4MasksIgnoredWithoutFields", 108, 16, 0, false, 5, 3, {0xF800, 0x07E0, 0x001F}},
    {"V4_8Bit", 108, 8, 0, true, 7, 5},
    {"V5Fields565TopDown", 124, 16, 3, true, 5, 3, {0xF800, 0x07E0, 0x001F}},
    {"V5_24Bit", 124, 24, 0, false, 7, 3},
    {"V5_32BitTopDown", 124, 32, 0, true, 3, 3},
    {"V5_4Bit", 124, 4, 0, false, 5, 3},
    {"V5FieldsRedInTopByte", 124, 32, 3, false, 3, 2, {0xFF000000, 0xFF00, 0xFF}},
};

// The returned name becomes part of the test's name, for which GoogleTest takes letters, digits
// and underscores and no duplicates.
INSTANTIATE_TEST_SUITE_P(BmpReader, BmpVariants, testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// Stored bytes written out by hand, so that the builder above cannot share a
// misreading of the format with the reader.
TEST(BmpReader, HandWrittenBytesMeanWhatTheFormatSays) {
    // The colours are used as palette entries, so an index mistaken for its neighbour gives a
    // different colour. For the one-bit case, the first stored byte 0x60 is 0110 0000, giving c0,
    // c1, c1 in the bottom row, and 0x80 gives c1, c0, c0 in the top one.
    const std::vector<Rgb> four = {colourNo(0), colourNo(1), colourNo(2), colourNo(3)};
    const Rgb c0 = four[0], c1 = four[1], c2 = four[2], c3 = four[3];
    const struct {
        const char* name;
        BmpFile file;
        // Rows from the top, one after the other, whatever order the file has them in. The height
        // isn't listed but follows from the length: 6 colours at width 3 are 2 rows, so the length
        // must be a multiple of the width.
        std::vector<Rgb> topDown;
    } cases[] = {
        {"1 bit, high bit first, bottom row first",
         BmpFile().size(3, 2).bits(1).withPalette({c0, c1}).withPixels(
             {0x60, 0, 0, 0, 0x80, 0, 0, 0}),
         {c1, c0, c0, c0, c1, c1}},
        {"2 bits",
         BmpFile().size(4, 1).bits(2).withPalette(four).withPixels({0x1B, 0, 0, 0}),
         {c0, c1, c2, c3}},
        {"4 bits",
         BmpFile().size(3, 1).bits(4).withPalette(four).withPixels({0x12, 0x30, 0, 0}),
         {c1, c2, c3}},
        {"24 bits, blue first",
         BmpFile().size(2, 1).withPixels({1, 2, 3, 4, 5, 6, 0, 0}),
         {rgb(3, 2, 1), rgb(6, 5, 4)}},
        {"32 bits, fourth byte unused",
         BmpFile().bits(32).withPixels({1, 2, 3, 0x7F}),
         {rgb(3, 2, 1)}},
        // 5-bit 3 → 25 by rounding (bit replication would give 24), 16 → 132, 31 → 255.
        {"16 bits 5-5-5, little-endian",
         BmpFile().size(2, 1).bits(16).withPixels({0x1F, 0x0E, 0x00, 0xFC}),
         {rgb(25, 132, 255), rgb(255, 0, 0)}},
        // 6-bit 32 → 130, 5-bit 1 → 8.
        {"16 bits 5-6-5",
         BmpFile()
             .bits(16)
             .compress(3)
             .withMasks({0xF800, 0x07E0, 0x001F})
             .withPixels({1, 4, 0, 0}),
         {rgb(0, 130, 8)}},
    };
    for (const auto& c : cases) {
        // Adds the case's name to failures inside the loop, which would otherwise all point at the
        // same line.
        SCOPED_TRACE(c.name);
        const int w = c.file.width;
        expectPicture(readBmp(c.file.write()), w, int(c.topDown.size()) / w,
                      [&](int x, int y) { return c.topDown[std::size_t(y * w + x)]; });
    }
}

// ---------------------------------------------------------------------------
// Run-length data. The picture is given row by row from the top, rows split
// by '/': a hex digit is that palette entry, '.' is black (left out by the
// data). Overruns are put on rows above the bottom one, where a write past
// the row's end would show in the row below.

struct RleCase {
    const char* name;
    // Either 8 or 4; the test derives the compression from it, 1 for 8 bits and 2 for 4 bits.
    int bits;
    // The data as pairs of count and value. A count of 0 is an escape: then 0 ends the row, 1 ends
    // the picture, 2 is followed by a move right and up, and 3 or more announces that many literal
    // pixels, padded to an even number of bytes. In the 4-bit form a run's value holds two colours
    // that take turns.
    Bytes stream;
    std::string picture;
    // Left at 40 by most cases; a few set 64, 108 or 124 to show that the same data is read behind
    // other headers.
    uint32_t infoSize = 40;
};
void PrintTo(const RleCase& c, std::ostream* os) {
    *os << c.name;
}

// Rle8DeltaMovesRightAndUp shows how a case is read: the pair 1, 1 sets the bottom left pixel and
// leaves the position at x = 1, the move 2, 1 leads to x = 3 one row up, where 1, 2 sets a pixel.
// After the row's end 1, 3 starts the top row, giving "3.../...2/1...".
class BmpRle : public testing::TestWithParam<RleCase> {};

TEST_P(BmpRle, DecodesClipsAndFillsWithBlack) {
    const RleCase& c = GetParam();
    // The first slash tells the width; a picture without one is a single row.
    const int width =
        int(c.picture.find('/') == std::string::npos ? c.picture.size() : c.picture.find('/'));
    // Each row takes width + 1 characters with its slash, and the + 1 on the length stands for the
    // slash the last row lacks. "4555/3333/1122" has 14 characters and width 4, so 15 / 5 = 3
    // rows.
    const int height = int(c.picture.size() + 1) / (width + 1);
    BmpFile f = BmpFile()
                    .header(c.infoSize)
                    .size(width, height)
                    .bits(uint16_t(c.bits))
                    .compress(c.bits == 8 ? 1 : 2)
                    .withPixels(c.stream);
    // Sixteen entries at either depth, one for each hex digit. With 8 bits an index such as 200
    // then lies beyond the palette, which Rle8IndexPastPaletteIsBlack needs.
    for (uint32_t i = 0; i < 16; ++i)
        f.palette.push_back(colourNo(i));
    expectPicture(readBmp(f.write()), width, height, [&](int x, int y) {
        // Steps over the slashes: row y starts at y * (width + 1). Letters work as digits too, so
        // 'a' is entry 10.
        const char ch = c.picture[std::size_t(y * (width + 1) + x)];
        return ch == '.' ? kBlack : colourNo(uint32_t(std::stoi(std::string(1, ch), nullptr, 16)));
    });
}

// clang-format off
const RleCase kRleCases[] = {
    {"Rle8RunsAndLineEnds", 8,
     {2, 1, 2, 2, 0, 0, 4, 3, 0, 0, 1, 4, 3, 5, 0, 1}, "4555/3333/1122"},
    {"Rle8AbsoluteOddIsPaddedEvenIsNot", 8,
     {0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 0, 4, 5, 6, 7, 8, 0, 1}, "..../5678/1234"},
    {"Rle8DeltaMovesRightAndUp", 8,
     {1, 1, 0, 2, 2, 1, 1, 2, 0, 0, 1, 3, 0, 1}, "3.../...2/1..."},
    {"Rle8RunPastRowEndIsCutNotWrapped", 8,
     {0, 0, 6, 1, 0, 0, 1, 2, 0, 1}, "2.../1111/...."},
    {"Rle8AbsolutePastRowEndIsCut", 8,
     {0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 1, 7, 0, 0, 1, 8}, "8.../1234/...."},
    {"Rle8DeltaPastTopEndsPicture", 8,
     {1, 1, 0, 2, 255, 255, 1, 2, 0, 1}, "..../..../1..."},
    {"Rle8DeltaPastRightEdge", 8, {0, 2, 200, 0, 1, 3, 0, 0, 1, 4}, "4.../...."},
    {"Rle8EndsInsideAPair", 8, {2, 1, 3}, "..../11.."},
    {"Rle8EndsInsideAbsolute", 8, {0, 4, 1, 2}, "..../12.."},
    {"Rle8EndsInsideDelta", 8, {1, 1, 0, 2, 1}, "..../1..."},
    {"Rle8EndOfBitmapStopsReading", 8, {1, 1, 0, 1, 1, 2}, "..../1..."},
    {"Rle8RowsBeyondTopAreDropped", 8,
     {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0}, "3./2./1."},
    {"Rle8IndexPastPaletteIsBlack", 8, {2, 200, 2, 1}, "..11"},
    {"Rle8NoDataAtAll", 8, {}, "../.."},
    {"Rle8Os2Header", 8, {4, 9, 0, 1}, "9999", 64},
    {"Rle8V4Header", 8, {4, 10, 0, 1}, "aaaa", 108},
    {"Rle4RunsAlternateTwoColours", 4, {5, 0x12, 0, 0, 4, 0x34}, "3434./12121"},
    {"Rle4RunsAlternateFromTheirOwnStart", 4, {1, 0x10, 3, 0x23, 0, 1}, "1232."},
    {"Rle4AbsoluteOddBytesArePadded", 4,
     {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 2, 0x66, 0, 1}, "66.../12345"},
    {"Rle4AbsoluteEvenBytesAreNot", 4, {0, 3, 0x12, 0x30, 2, 0x44, 0, 1}, "12344"},
    {"Rle4RunPastRowEndIsCut", 4, {0, 0, 7, 0x12, 0, 0, 1, 0x30}, "3..../12121/....."},
    {"Rle4Delta", 4, {1, 0x10, 0, 2, 2, 1, 2, 0x56}, "...56/1...."},
    {"Rle4AbsolutePastRowEndThenEarlyEnd", 4,
     {0, 0, 0, 8, 0x12, 0x34, 0x56, 0x78, 1, 0x90}, "12345/....."},
    {"Rle4EndsInsideAbsolute", 4, {0, 5, 0xAB}, "ab...", 124},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(BmpReader, BmpRle, testing::ValuesIn(kRleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Odd palettes and offsets that still give a defined picture.

BmpFile eightBit(std::vector<Rgb> palette, Bytes indices) {
    // The width has to be taken before the indices are padded, or the padding would count as
    // pixels. Five indices give width 5 and are then filled up with zeros to 8 bytes, as each
    // stored row must be a multiple of 4.
    const int32_t width = int32_t(indices.size());
    indices.resize((indices.size() + 3) / 4 * 4, 0);
    return BmpFile().size(width, 1).bits(8).withPalette(std::move(palette)).withPixels(indices);
}

// A too large index is no error at any of the three depths. The one-bit file's byte 0x40 starts
// with the bits 0 and 1, and the four-bit file's 0x0F holds the indices 0 and 15; each palette has
// a single entry, so the second pixel must be black.
TEST(BmpReader, PixelsBeyondThePaletteAreBlack) {
    const Rgb c0 = colourNo(0), c1 = colourNo(1), c2 = colourNo(2);
    const std::vector<Rgb> wanted = {c0, c1, c2, kBlack, kBlack};
    expectPicture(readBmp(eightBit({c0, c1, c2}, {0, 1, 2, 3, 255}).write()), 5, 1,
                  [&](int x, int) { return wanted[std::size_t(x)]; });
    const Bytes oneBit =
        BmpFile().size(2, 1).bits(1).withPalette({c1}).withPixels({0x40, 0, 0, 0}).write();
    expectPicture(readBmp(oneBit), 2, 1, [&](int x, int) { return x ? kBlack : c1; });
    const Bytes fourBit =
        BmpFile().size(2, 1).bits(4).withPalette({c2}).withPixels({0x0F, 0, 0, 0}).write();
    expectPicture(readBmp(fourBit), 2, 1, [&](int x, int) { return x ? kBlack : c2; });
}

TEST(BmpReader, PixelOffsetDecidesWhereThePaletteEnds) {
    const Rgb c0 = colourNo(0), c1 = colourNo(1), c2 = colourNo(2), c3 = colourNo(3);
    // Index 4 is the telling one. A reader that took the palette to go on past the pixel offset
    // would use the pixel bytes themselves as a fifth colour instead of giving black.
    const std::vector<Rgb> wanted = {c0, c1, c2, c3, kBlack};
    const auto expect4 = [&](const Bytes& file) {
        expectPicture(readBmp(file), 5, 1, [&](int x, int) { return wanted[std::size_t(x)]; });
    };
    // Colour count 0 declares 256 entries; the offset says there are four.
    expect4(eightBit({c0, c1, c2, c3}, {0, 1, 2, 3, 4}).colours(0).write());
    // A gap between the palette and the pixels is skipped.
    expect4(eightBit({c0, c1, c2, c3}, {0, 1, 2, 3, 4}).withGap(7).write());
    // As many declared as 8 bits can choose, four stored, and an offset that
    // tells.
    expect4(eightBit({c0, c1, c2, c3}, {0, 1, 2, 3, 4}).colours(256).write());
}

TEST(BmpReader, PaletteLongerThanTheDepthNeedsReadsWhenAllOfItIsThere) {
    // 300 entries for 8 bits, every one in the file: the first 256 count.
    std::vector<Rgb> palette;
    // Entries from 256 on repeat earlier colours, but no 8-bit index can reach them; they are
    // there to lengthen the palette.
    for (uint32_t i = 0; i < 300; ++i)
        palette.push_back(colourNo(i));
    // The ends of the usable range: 254 and 255 must still find their colours, and the pixels must
    // be looked for behind all 300 entries rather than behind the first 256.
    const Bytes indices = {0, 1, 254, 255};
    const Bytes file = eightBit(palette, indices).write();
    expectPicture(readBmp(file), 4, 1,
                  [&](int x, int) { return colourNo(indices[std::size_t(x)]); });
}

TEST(BmpReader, OffsetOfZeroOrIntoTheHeadersMeansRightAfterThePalette) {
    const Rgb c0 = colourNo(0), c1 = colourNo(1);
    const std::vector<Rgb> five = {c0, c1, colourNo(2), colourNo(3), colourNo(4)};
    const struct {
        const char* name;
        BmpFile file;
        // Counted from the start of the file: 14 + 40 = 54 for the plain header, 12 more for three
        // masks or 16 for four, and 14 + 12 = 26 for OS/2 1.x. One less is the largest offset that
        // still points into the headers.
        uint32_t afterHeaders; // where the headers and masks end
        // Known by hand from the stored bytes, to check the reference picture itself.
        Rgb lastPixel;
    } cases[] = {
        // More entries than 1 bit can choose: the pixels still follow all five.
        {"long palette", BmpFile().size(2, 1).bits(1).withPalette(five).withPixels({0x40, 0, 0, 0}),
         54, c1},
        {"masks",
         BmpFile()
             .bits(16)
             .compress(3)
             .withMasks({0xF800, 0x07E0, 0x001F})
             .withPixels({0xFF, 0xFF, 0, 0}),
         66, kWhite},
        {"masks with alpha",
         BmpFile()
             .bits(16)
             .compress(6)
             .withMasks({0xF800, 0x07E0, 0x001F, 0})
             .withPixels({0xFF, 0xFF, 0, 0}),
         70, kWhite},
        {"OS/2 1.x", BmpFile().header(12).bits(1).withPalette({c0, c1}).withPixels({0x80, 0, 0, 0}),
         26, c1},
        {"run-length",
         BmpFile().size(2, 1).bits(8).compress(1).withPalette(five).withPixels({2, 1, 0, 1}), 54,
         c1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap wanted = readBmp(c.file.write());
        // Without this check the loop below could compare two equally wrong pictures and pass. The
        // pictures are one row high, so the last pixel of row 0 is the last one stored.
        EXPECT_EQ(wanted.pixel(wanted.width() - 1, 0), c.lastPixel);
        // The start, the byte after it, the end of the file header, and the last byte before the
        // palette or pixels. All of them must give the same picture as the proper offset.
        for (uint32_t offset : {0u, 1u, 14u, c.afterHeaders - 1}) {
            SCOPED_TRACE(offset);
            // The cases are const, and setting an offset changes the builder, so each round works
            // on a copy.
            BmpFile moved = c.file;
            EXPECT_TRUE(readBmp(moved.offset(offset).write()) == wanted);
        }
    }
}

// A row of one 24-bit pixel is 3 bytes and one of padding. The byte removed is the padding of the
// last stored row, which is the top one, so no pixel data is lost. LastRowShortOfAPixel is the
// counterpart, where the cut goes into the pixels and the read must fail.
TEST(BmpReader, LastRowMayLackItsPadding) {
    Bytes file = BmpFile().size(1, 2).withPixels({1, 2, 3, 0, 4, 5, 6, 0}).write();
    file.pop_back();
    const Bitmap picture = readBmp(file);
    EXPECT_EQ(picture.pixel(0, 0), rgb(6, 5, 4));
    EXPECT_EQ(picture.pixel(0, 1), rgb(3, 2, 1));
}

// No bytes at all is a special case with a picture of 0 by 0 and no exception; a file with a
// single byte is already an error, as OneByte shows.
TEST(BmpReader, EmptyFileIsAnEmptyPicture) {
    const Bitmap picture = readBmp({});
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
}

// ---------------------------------------------------------------------------
// Broken files and the error each one gives.

struct BadFile {
    const char* name;
    Bytes file;
    // The exact message, which also pins down the order of the reader's checks when a file has
    // more than one thing wrong with it.
    std::string error;
};
void PrintTo(const BadFile& f, std::ostream* os) {
    *os << f.name;
}

class BmpMalformed : public testing::TestWithParam<BadFile> {};

TEST_P(BmpMalformed, FailsWithItsOwnMessage) {
    EXPECT_EQ(errorOf(GetParam().file), GetParam().error);
}

// Offsets of header fields within the file.
constexpr std::size_t kOffset = 10, kInfoSize = 14, kWidth = 18, kHeight = 22, kBits = 28,
                      kCompression = 30;

// A file of 14 + 40 + 16 = 70 bytes that is valid as it stands: two rows of 6 bytes, each padded
// to 8. The malformed cases change one thing in it, so the error can be put down to that change.
Bytes small24() {
    return BmpFile().size(2, 2).withPixels(Bytes(16, 0x55)).write();
}
// Takes the bytes by value and so leaves the caller's file as it was. It overwrites four bytes,
// which suits the 32-bit fields; a 16-bit field set this way would spoil the one after it.
Bytes patched(Bytes b, std::size_t at, uint32_t v) {
    put32(b, at, v);
    return b;
}
// Keeps the first `size` bytes, which must not be more than the file has, as resize would then add
// zeros. The sums passed in show where the file ends: 14 + 40 + 10 is after the headers and two
// and a half masks.
Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}
// The depth is written as 16 bits because the compression follows it directly, at 30 after 28. The
// pixels stay those of the 24-bit file and no palette is added, so the pair of depth and
// compression has to be refused before either is looked at.
Bytes withBits(uint16_t bits, uint32_t compression) {
    Bytes b = patched(small24(), kCompression, compression);
    put16(b, kBits, bits);
    return b;
}
// A file that would be complete but for its masks: four zero bytes are enough for one pixel of 16
// or 32 bits. With a longer header the same masks lie inside it instead of after it.
Bytes fields(uint16_t bits, std::vector<uint32_t> masks, uint32_t infoSize = 40) {
    return BmpFile()
        .header(infoSize)
        .bits(bits)
        .compress(3)
        .withMasks(masks)
        .withPixels(Bytes(4, 0))
        .write();
}
// Claims any size but always stores 8 bytes of pixels. The limit lies between 16384 * 16384 =
// 268435456 pixels, which gets as far as the missing data, and 16385 * 16384, which is refused for
// its size. A row of 100000000 pixels is below the limit, yet its 2400000000 bits don't fit a
// signed 32-bit number.
Bytes sized(int32_t width, int32_t height, uint16_t bits = 24, uint32_t compression = 0) {
    const std::vector<Rgb> palette(bits <= 8 ? 2 : 0, kWhite);
    return BmpFile()
        .size(width, height)
        .bits(bits)
        .compress(compression)
        .withPalette(palette)
        .withPixels(Bytes(8, 0))
        .write();
}
// In the 64-byte OS/2 header the compression numbers 3 and 4 have another meaning than in the
// Windows ones, Huffman coding and 24-bit run lengths, and must not be taken for bit fields or
// JPEG.
Bytes os2Full(uint32_t compression) {
    return BmpFile()
        .header(64)
        .bits(8)
        .compress(compression)
        .withPalette({kWhite})
        .withPixels(Bytes(4, 0))
        .write();
}

std::vector<BadFile> badFiles() {
    const Bytes ok = small24();
    // Run-length data of nothing but the end mark, which leaves the picture black and is valid.
    // The top-down and offset cases can thus fail only by the field they patch.
    const Bytes rle =
        BmpFile().size(2, 2).bits(8).compress(1).withPalette({kWhite}).withPixels({0, 1}).write();
    // Takes 256 * 4 = 1024 bytes in a 40-byte header's file and 256 * 3 = 768 in an OS/2 1.x one,
    // so the cuts after 1000 and 700 bytes both fall inside the palette.
    const std::vector<Rgb> full(256, kWhite);
    // The order of the checks shows in the pairs: a wrong signature counts before a short file,
    // the pixel limit before a palette that is cut or nonsense, and a nonsense palette before
    // missing data. In PaletteOf300RunsIntoThePixels the 1200 bytes claimed would fit the file,
    // with its 2000 bytes of pixels, but just 16 lie before the pixel offset, so the count is
    // what's wrong.
    return {
        // Signature and headers.
        {"OneByte", {'B'}, kNotValid},
        {"NoSignature", patched(ok, 0, 0x0000'4D58), kNotValid},
        {"ReversedSignature", {'M', 'B', 0, 0}, kNotValid},
        {"SignatureOnly", {'B', 'M'}, kReadError},
        {"EndsInFileHeader", cut(ok, 10), kReadError},
        {"EndsBeforeInfoSize", cut(ok, 16), kReadError},
        {"EndsInInfoHeader", cut(ok, 14 + 39), kReadError},
        {"EndsInOs2CoreHeader", cut(BmpFile().header(12).write(), 14 + 11), kReadError},
        {"InfoSize0", patched(ok, kInfoSize, 0), kNotValid},
        {"InfoSize11", patched(ok, kInfoSize, 11), kNotValid},
        {"InfoSize13", patched(ok, kInfoSize, 13), kNotValid},
        {"InfoSize65", patched(ok, kInfoSize, 65), kNotValid},
        {"InfoSize100", patched(ok, kInfoSize, 100), kNotValid},
        {"InfoSize125", patched(ok, kInfoSize, 125), kNotValid},
        {"InfoSizeHuge", patched(ok, kInfoSize, 0xFFFFFFFF), kNotValid},
        // Dimensions.
        {"WidthZero", patched(ok, kWidth, 0), kNotValid},
        {"WidthNegative", patched(ok, kWidth, uint32_t(-2)), kNotValid},
        {"WidthMostNegative", patched(ok, kWidth, 0x80000000), kNotValid},
        {"HeightZero", patched(ok, kHeight, 0), kNotValid},
        {"HeightMostNegative", patched(ok, kHeight, 0x80000000), kNotValid},
        {"Os2CoreWidthZero", BmpFile().header(12).size(0, 1).write(), kNotValid},
        {"Os2CoreHeightZero", BmpFile().header(12).size(1, 0).write(), kNotValid},
        // Depth and compression.
        {"Bits0", withBits(0, 0), kNotValid},
        {"Bits3", withBits(3, 0), kNotValid},
        {"Bits48", withBits(48, 0), kNotValid},
        {"Bits64", withBits(64, 0), kNotValid},
        {"Jpeg", withBits(24, 4), kNotValid},
        {"JpegNoDepth", withBits(0, 4), kNotValid},
        {"Png", withBits(0, 5), kNotValid},
        {"Compression7", withBits(24, 7), kNotValid},
        {"CompressionHuge", withBits(24, 0x80000000), kNotValid},
        {"Rle8With4Bits", withBits(4, 1), kNotValid},
        {"Rle4With8Bits", withBits(8, 2), kNotValid},
        {"Rle8With24Bits", withBits(24, 1), kNotValid},
        {"FieldsWith24Bits", withBits(24, 3), kNotValid},
        {"FieldsWith8Bits", withBits(8, 3), kNotValid},
        {"Os2Huffman", os2Full(3), kNotValid},
        {"Os2Rle24", os2Full(4), kNotValid},
        {"Os2AlphaFields", os2Full(6), kNotValid},
        {"Rle8TopDown", patched(rle, kHeight, uint32_t(-2)), kNotValid},
        {"Rle4TopDown", patched(withBits(4, 2), kHeight, uint32_t(-2)), kNotValid},
        // Masks.
        {"RedMaskEmpty", fields(16, {0, 0x03E0, 0x001F}), kNotValid},
        {"BlueMaskEmpty", fields(32, {0xFF0000, 0xFF00, 0}, 124), kNotValid},
        {"GreenOverlapsRed", fields(16, {0x7C00, 0x07E0, 0x001F}), kNotValid},
        {"BlueOverlapsGreen", fields(32, {0xFF0000, 0xFF00, 0x1FF}, 56), kNotValid},
        {"RedOverlapsBlue", fields(32, {0x80FF0000, 0xFF00, 0x800000FF}, 108), kNotValid},
        {"MaskAbove16Bits", fields(16, {0x7C000000, 0x03E0, 0x001F}, 52), kNotValid},
        {"AlphaFieldsBlueEmpty",
         BmpFile().bits(32).compress(6).withMasks({0xFF0000, 0xFF00, 0, 0xFF}).write(), kNotValid},
        {"EndsInMasks", cut(fields(16, {0xF800, 0x07E0, 0x001F}), 14 + 40 + 10), kReadError},
        // Cut where the pixels would start had the alpha mask been left out.
        {"EndsInAlphaMask",
         cut(BmpFile()
                 .bits(16)
                 .compress(6)
                 .withMasks({0x7C00, 0x3E0, 0x1F, 0x8000})
                 .offset(0)
                 .write(),
             14 + 40 + 14),
         kReadError},
        // Sizes beyond the pixel limit fail first, whatever the file holds.
        {"HugeInTinyFile", sized(100000, 100000), kNoMemory},
        {"WidestRow", sized(INT32_MAX, 1), kNoMemory},
        {"TallestTopDown", sized(1, -INT32_MAX), kNoMemory},
        {"JustPastTheLimit", sized(16385, 16384), kNoMemory},
        {"HugeRle", sized(100000, 100000, 8, 1), kNoMemory},
        {"HugeWithCutPalette", cut(sized(100000, 100000, 8), 14 + 40 + 2), kNoMemory},
        // Within the limit the file must hold what the headers claim, before
        // anything is allocated.
        {"LargestInTinyFile", sized(16384, 16384), kReadError},
        {"RowOfMoreThan2To31Bits", sized(100'000'000, 1), kReadError},
        {"EndsInPalette", cut(BmpFile().bits(8).withPalette(full).write(), 14 + 40 + 1000),
         kReadError},
        {"PaletteShorterThanDeclared",
         BmpFile()
             .bits(8)
             .withPalette(std::vector<Rgb>(10, kWhite))
             .colours(0)
             .offset(0)
             .withPixels(Bytes(4, 0))
             .write(),
         kReadError},
        // More colours than the depth can choose that the file doesn't hold
        // before its pixels: the count is nonsense, not the file cut short.
        {"MillionsOfColoursNoOffset",
         BmpFile()
             .bits(1)
             .withPalette({kWhite, kWhite})
             .colours(5'000'000)
             .offset(0)
             .withPixels(Bytes(4, 0))
             .write(),
         kNotValid},
        {"MillionsOfColoursTwoStored",
         BmpFile()
             .size(2, 1)
             .bits(1)
             .withPalette({kWhite, kWhite})
             .colours(5'000'000)
             .withPixels({0x40, 0, 0, 0})
             .write(),
         kNotValid},
        {"PaletteRunsFarPastTheEnd",
         BmpFile().size(4, 1).bits(8).colours(305'402'420).withPixels(Bytes(4, 0)).write(),
         kNotValid},
        {"PaletteOf300RunsIntoThePixels",
         BmpFile()
             .size(4, 1)
             .bits(8)
             .withPalette(std::vector<Rgb>(4, kWhite))
             .colours(300)
             .withPixels(Bytes(2000, 0))
             .write(),
         kNotValid},
        {"PaletteOf20For4BitsRunsPastTheEnd",
         BmpFile()
             .size(2, 1)
             .bits(4)
             .withPalette(std::vector<Rgb>(16, kWhite))
             .colours(20)
             .offset(0)
             .withPixels(Bytes(4, 0))
             .write(),
         kNotValid},
        // Beyond the pixel limit that still comes first.
        {"HugeWithNonsensePalette",
         BmpFile().size(100000, 100000).bits(8).colours(305'402'420).write(), kNoMemory},
        {"EndsInOs2CorePalette",
         cut(BmpFile().header(12).bits(8).withPalette(full).write(), 14 + 12 + 700), kReadError},
        {"OffsetPastEnd", patched(ok, kOffset, uint32_t(ok.size() + 1)), kReadError},
        {"OffsetFarPastEnd", patched(ok, kOffset, 0xFFFFFFFF), kReadError},
        {"RleOffsetPastEnd", patched(rle, kOffset, uint32_t(rle.size() + 1)), kReadError},
        {"NoPixels", cut(ok, ok.size() - 16), kReadError},
        {"LastRowShortOfAPixel", cut(ok, ok.size() - 5), kReadError},
        {"LastRowShortOfAByte", cut(sized(1, 1, 32), 14 + 40 + 3), kReadError},
    };
}

INSTANTIATE_TEST_SUITE_P(BmpReader, BmpMalformed, testing::ValuesIn(badFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
