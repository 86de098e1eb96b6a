// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BmpHeader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zuv {

// Turns stored rows of uncompressed pixels into picture rows. The pixel
// format is settled once, when the decoder is made: a row costs one indirect
// call, and the loops over its pixels test nothing about the format.
//
// Mask channels are scaled to 8 bits by exact rounding, round(v * 255 / max),
// where v is the channel's bits shifted down to bit 0 and max is the mask
// shifted the same way; so 5-bit 3 gives 25 and every n-bit maximum gives 255.
class BmpRowDecoder {
public:
    // palette is used for 1 to 8 bits per pixel and must outlive the decoder.
    BmpRowDecoder(int bitsPerPixel, const BmpMasks& masks, const BmpPalette& palette);
    BmpRowDecoder(const BmpRowDecoder&) = delete; // tables_ points into this object
    BmpRowDecoder& operator=(const BmpRowDecoder&) = delete;

    // src holds at least the row's pixel bytes, (width * bits + 7) / 8.
    void decode(std::span<const uint8_t> src, Rgb* dst, int32_t width) const {
        row_(src.data(), dst, width, tables_);
    }

    // The decoder's state that its row functions read.
    struct Tables {
        const Rgb* palette = nullptr;
        BmpMasks masks;
        int shift[3] = {0, 0, 0};
        uint32_t max[3] = {0, 0, 0};
        const Rgb* scaled[3] = {nullptr, nullptr, nullptr}; // channel value → placed in Rgb
    };

private:
    using RowFunction = void (*)(const uint8_t*, Rgb*, int32_t, const Tables&);

    RowFunction row_ = nullptr;
    Tables tables_;
    std::vector<Rgb> scaledStore_[3];
};

} // namespace zuv
