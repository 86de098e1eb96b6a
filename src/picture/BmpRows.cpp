// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpRows.h"

#include <algorithm>
#include <bit>

namespace zuv {

namespace {

// Every row function ORs this in, so the top byte of each pixel is 0xFF whatever the file stores
// there.
constexpr Rgb kOpaque = 0xFF000000u;
using Tables = BmpRowDecoder::Tables;

// Built byte by byte, so src needs no alignment and the result does not depend on the machine's
// byte order.
inline uint32_t load16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Pixels of fewer than 8 bits fill a byte from its top bit down.
template <int Bits> void indexedRow(const uint8_t* src, Rgb* dst, int32_t width, const Tables& t) {
    constexpr int perByte = 8 / Bits;
    // With 2 bits per pixel the mask is 3 and the shifts below run 6, 4, 2, 0, taking the leftmost
    // pixel first.
    constexpr unsigned mask = (1u << Bits) - 1;
    const Rgb* palette = t.palette;
    const int32_t whole = width / perByte;
    for (int32_t i = 0; i < whole; ++i, dst += perByte) {
        const unsigned byte = src[i];
        for (int k = 0; k < perByte; ++k)
            dst[k] = palette[(byte >> (8 - Bits * (k + 1))) & mask];
    }
    // At 1 bit, width 10 gives one whole byte and a rest of 2, read from the top bits of the next
    // byte. With no rest that byte must not be touched, as the row's pixel bytes may end before
    // it.
    const int rest = width % perByte;
    if (rest > 0) {
        const unsigned byte = src[whole];
        for (int k = 0; k < rest; ++k)
            dst[k] = palette[(byte >> (8 - Bits * (k + 1))) & mask];
    }
}

// One byte is one index, so no shifting is needed; any byte value stays inside the 256-entry
// palette. The specialisation has to stand before the constructor's first use of indexedRow<8>.
template <> void indexedRow<8>(const uint8_t* src, Rgb* dst, int32_t width, const Tables& t) {
    const Rgb* palette = t.palette;
    for (int32_t x = 0; x < width; ++x)
        dst[x] = palette[src[x]];
}

// Four pixels come from three 32-bit words, then the rest one by one.
void bgr24Row(const uint8_t* src, Rgb* dst, int32_t width, const Tables&) {
    int32_t x = 0;
    // Each round reads exactly the 12 bytes of its four pixels, so the word loads never run past
    // the row.
    for (; x + 4 <= width; x += 4, src += 12) {
        const uint32_t a = load32(src);
        const uint32_t b = load32(src + 4);
        const uint32_t c = load32(src + 8);
        // Word a holds pixel 0 and the blue of pixel 1; b holds the green and red of pixel 1 and
        // the blue and green of pixel 2; c holds the red of pixel 2 and all of pixel 3.
        dst[x] = kOpaque | (a & 0xFFFFFF);
        dst[x + 1] = kOpaque | a >> 24 | (b & 0xFFFF) << 8;
        dst[x + 2] = kOpaque | b >> 16 | (c & 0xFF) << 16;
        dst[x + 3] = kOpaque | c >> 8;
    }
    for (; x < width; ++x, src += 3)
        dst[x] = kOpaque | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

// Blue, green, red, unused: the stored word is already the picture's pixel.
void xrgb32Row(const uint8_t* src, Rgb* dst, int32_t width, const Tables&) {
    for (int32_t x = 0; x < width; ++x)
        dst[x] = kOpaque | load32(src + 4 * std::size_t(x));
}

// A masked and shifted channel is at most max, and each table has max + 1 entries, so the lookups
// stay inside. The entries are already shifted to their place, so an OR joins them.
inline Rgb tabled(uint32_t p, const Tables& t) {
    return kOpaque | t.scaled[0][(p & t.masks.red) >> t.shift[0]] |
           t.scaled[1][(p & t.masks.green) >> t.shift[1]] |
           t.scaled[2][(p & t.masks.blue) >> t.shift[2]];
}

void masked16Row(const uint8_t* src, Rgb* dst, int32_t width, const Tables& t) {
    for (int32_t x = 0; x < width; ++x)
        dst[x] = tabled(load16(src + 2 * std::size_t(x)), t);
}

void masked32Row(const uint8_t* src, Rgb* dst, int32_t width, const Tables& t) {
    for (int32_t x = 0; x < width; ++x)
        dst[x] = tabled(load32(src + 4 * std::size_t(x)), t);
}

// Adding max / 2 before dividing rounds to nearest: v = 16 of max = 31 gives (4080 + 15) / 31 =
// 132. The product needs 64 bits for wide channels, and max must not be 0.
inline uint32_t scaleChannel(uint32_t v, uint32_t max) {
    return uint32_t((uint64_t(v) * 255 + max / 2) / max);
}

// A channel wider than 16 bits would need too large a table: divide instead.
void wideMasked32Row(const uint8_t* src, Rgb* dst, int32_t width, const Tables& t) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = load32(src + 4 * std::size_t(x));
        // All three channels are divided here, even when only one of them is too wide for a table.
        dst[x] = kOpaque | scaleChannel((p & t.masks.red) >> t.shift[0], t.max[0]) << 16 |
                 scaleChannel((p & t.masks.green) >> t.shift[1], t.max[1]) << 8 |
                 scaleChannel((p & t.masks.blue) >> t.shift[2], t.max[2]);
    }
}

// The largest channel maximum that still gets a table, which then has 65536 entries.
constexpr uint32_t kTableLimit = 0xFFFF;

} // namespace

// Picks the row function once. Depths up to 8 and 24 return before the masks are looked at, since
// those may be all zero there.
BmpRowDecoder::BmpRowDecoder(int bitsPerPixel, const BmpMasks& masks, const BmpPalette& palette) {
    tables_.palette = palette.data();
    tables_.masks = masks;
    switch (bitsPerPixel) {
    case 1:
        row_ = indexedRow<1>;
        return;
    case 2:
        row_ = indexedRow<2>;
        return;
    case 4:
        row_ = indexedRow<4>;
        return;
    case 8:
        row_ = indexedRow<8>;
        return;
    case 24:
        row_ = bgr24Row;
        return;
    default:
        break;
    }

    // With these masks each channel is already 8 bits wide and in its place, so neither tables nor
    // shifts are needed.
    if (bitsPerPixel == 32 && masks.red == 0x00FF0000 && masks.green == 0x0000FF00 &&
        masks.blue == 0x000000FF) {
        row_ = xrgb32Row;
        return;
    }
    const uint32_t channelMask[3] = {masks.red, masks.green, masks.blue};
    bool tablesFit = true;
    for (int c = 0; c < 3; ++c) {
        // Mask 0x7C00 gives shift 10 and max 31. The masks must be non-zero, as a shift by 32
        // would be undefined; readBmpHeader rejects empty ones.
        tables_.shift[c] = std::countr_zero(channelMask[c]);
        tables_.max[c] = channelMask[c] >> tables_.shift[c];
        tablesFit = tablesFit && tables_.max[c] <= kTableLimit;
    }
    if (!tablesFit) { // only 32-bit pixels can get here
        row_ = wideMasked32Row;
        return;
    }
    for (int c = 0; c < 3; ++c) {
        // Red goes to bit 16, green to bit 8 and blue to bit 0.
        const int place = 16 - 8 * c;
        std::vector<Rgb>& table = scaledStore_[c];
        table.resize(std::size_t(tables_.max[c]) + 1);
        for (uint32_t v = 0; v <= tables_.max[c]; ++v)
            table[v] = scaleChannel(v, tables_.max[c]) << place;
        // Taken after the resize, and the vector is not resized again, so the pointer stays valid
        // as long as the decoder lives.
        tables_.scaled[c] = table.data();
    }
    row_ = bitsPerPixel == 16 ? masked16Row : masked32Row;
}

} // namespace zuv
