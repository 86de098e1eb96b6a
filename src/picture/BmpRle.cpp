// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpRle.h"

#include "BmpCursor.h"

#include <algorithm>

namespace zuv {

namespace {

// The escapes that follow a zero count.
constexpr unsigned kEndOfLine = 0;
constexpr unsigned kEndOfBitmap = 1;
// A second byte of 3 or more is no escape: it is the pixel count of an absolute block.
constexpr unsigned kDelta = 2;

// Walks the byte pairs with a pen at (x, y) and writes palette colours straight into the picture.
// A lone last byte, or an end of data inside a move, stops it quietly, so the picture keeps what
// was drawn.
template <int Bits> void decode(BmpCursor in, const BmpPalette& palette, Bitmap& picture) {
    const int64_t width = picture.width();
    const int64_t height = picture.height();
    // x can run far past the right edge through runs and moves; 64 bits keep
    // it exact for any file size.
    int64_t x = 0;
    int64_t y = 0; // counted from the bottom row
    while (y < height && in.remaining() >= 2) {
        const unsigned count = in.u8();
        const unsigned value = in.u8();
        // The loop condition has just checked y, which a move can raise by up to 255, so this row
        // exists.
        Rgb* row = picture.row(int32_t(height - 1 - y));
        // Zero once the pen is past the right edge, so such runs draw nothing but still use up
        // their bytes.
        const int64_t room = std::max<int64_t>(0, width - x);
        if (count > 0) {
            const int64_t n = std::min<int64_t>(count, room);
            if constexpr (Bits == 8) {
                if (n > 0)
                    std::fill_n(row + x, n, palette[value]);
            } else {
                // A 4-bit run alternates two colours, high half first: count 5 with value 0x12
                // draws 1, 2, 1, 2, 1.
                const Rgb pair[2] = {palette[value >> 4], palette[value & 0xF]};
                for (int64_t k = 0; k < n; ++k)
                    row[x + k] = pair[k & 1];
            }
            // Advances by the full count, not the clipped n, because later moves are relative to
            // the unclipped position.
            x += count;
        } else if (value == kEndOfLine) {
            x = 0;
            ++y;
        } else if (value == kEndOfBitmap) {
            break;
        } else if (value == kDelta) {
            if (in.remaining() < 2)
                break;
            x += in.u8();
            y += in.u8();
        } else { // absolute: value pixels as stored, padded to a 16-bit boundary
            // In 4-bit data, 5 pixels take (5 + 1) / 2 = 3 bytes, and the odd length means one
            // padding byte follows.
            const std::size_t bytes = Bits == 8 ? value : (value + 1) / 2;
            // Taking no more than remains keeps the cursor from throwing on a block that is cut
            // short.
            const std::span<const uint8_t> stored = in.take(std::min(bytes, in.remaining()));
            const int64_t present = std::min<int64_t>(value, int64_t(stored.size()) * (8 / Bits));
            const int64_t n = std::min(present, room);
            for (int64_t k = 0; k < n; ++k) {
                // For 4-bit pixel k = 3 this is byte 3 * 4 / 8 = 1, and the odd k picks its low
                // half.
                unsigned index = stored[std::size_t(k) * Bits / 8];
                if constexpr (Bits == 4)
                    index = (k & 1) != 0 ? index & 0xF : index >> 4;
                row[x + k] = palette[index];
            }
            x += value;
            // The padding byte may be missing at the end of the data, and skipping it then would
            // throw.
            if (bytes % 2 != 0 && in.remaining() > 0)
                in.skip(1);
        }
    }
}

} // namespace

Bitmap decodeBmpRle(std::span<const uint8_t> data, int bitsPerPixel, int32_t width, int32_t height,
                    const BmpPalette& palette) {
    Bitmap picture = Bitmap::filled(width, height, kBlack);
    if (bitsPerPixel == 8)
        decode<8>(BmpCursor(data), palette, picture);
    else
        decode<4>(BmpCursor(data), palette, picture);
    return picture;
}

} // namespace zuv
